// Runs the real dorvex as a user without privileges, so that tests of what an
// ordinary player may and may not do also run where the tests run as root (CI).
//
// The binary and its data are copied into a world-readable scratch directory
// (the build tree may not be readable by others); Run() starts the copy in a
// play directory with `setpriv` under a spare uid and gid that own nothing else
// on the machine. Run as an ordinary user already, the tests run as that user.
#pragma once
#include <gtest/gtest.h>
#include <pwd.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <string>

#include "support/scratch_dir.h"

class Unprivileged {
 public:
  // kind names the scratch directory: two helpers in one test need two kinds.
  explicit Unprivileged(const std::string& kind = "unprivileged") : root_(kind) {
    namespace fs = std::filesystem;
    fs::permissions(root_.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    fs::create_directories(root_ / "bin");
    fs::copy_file(DORVEX_BINARY, root_ / "bin/dorvex");
    fs::copy(DORVEX_DATA_DIR, root_ / "bin/data", fs::copy_options::recursive);
    fs::create_directories(play_);
    if (AsRoot()) Chown(play_);
  }

  // Whether Run() switches to the spare user (the tests run as root).
  static bool AsRoot() { return geteuid() == 0; }
  // The user the game runs as.
  uid_t Uid() const { return AsRoot() ? SpareId() : geteuid(); }
  gid_t Gid() const { return AsRoot() ? gid_t(SpareId()) : getegid(); }

  // The directory the game plays in, the player's own.
  const std::filesystem::path& PlayDir() const { return play_; }
  // Makes path the player's (root only; as an ordinary user everything made is).
  void Chown(const std::filesystem::path& path) const {
    if (AsRoot() && lchown(path.c_str(), Uid(), Gid()) != 0) ADD_FAILURE() << "chown " << path;
  }

  // Runs dorvex headless in dir (default: the play directory) with the key
  // script, at most `seconds` long; the exit code, or -1 when it did not exit
  // by itself (killed by a signal or by the time limit). Its standard output
  // and error are Out() and Err(). `shell` runs first in the same shell (a
  // ulimit, say); with `quiet` the output goes nowhere instead.
  int Run(const std::string& keys, const std::filesystem::path& dir = {},
          const std::string& shell = "", bool quiet = false, int seconds = 60) const {
    const std::filesystem::path where = dir.empty() ? play_ : dir;
    const std::string keyFile = (root_ / "keys.txt").string();
    { std::ofstream(keyFile) << keys; }
    std::string as = "";
    if (AsRoot())
      as = "setpriv --reuid=" + std::to_string(Uid()) + " --regid=" + std::to_string(Gid()) +
           " --clear-groups ";
    const std::string out = quiet ? "/dev/null" : (root_ / "out.txt").string();
    const std::string err = quiet ? "/dev/null" : (root_ / "err.txt").string();
    const std::string command = "cd '" + where.string() + "' && " + shell + " timeout -s KILL " +
                                std::to_string(seconds) + " " + as +
                                "env DORVEX_HEADLESS=1 DORVEX_SEED=1 DORVEX_KEYS='" + keyFile +
                                "' ASAN_OPTIONS=detect_leaks=0 '" + (root_ / "bin/dorvex").string() +
                                "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 128) return -1;
    return WEXITSTATUS(status);
  }
  std::string Out() const { return Slurp(root_ / "out.txt"); }
  std::string Err() const { return Slurp(root_ / "err.txt"); }

  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // The highest uid below 60000 that no account has.
  static uid_t SpareId() {
    static const uid_t id = [] {
      for (uid_t u = 59999; u > 1000; --u)
        if (!getpwuid(u) && !getgrgid(gid_t(u))) return u;
      return uid_t(59999);
    }();
    return id;
  }

  ScratchDir root_;
  std::filesystem::path play_ = root_ / "play";
};
