/*
 * Chooses one directory from the environment, creates it if need be and makes it the process's
 * current directory, so that relative paths opened later resolve there. PlayDirectoryFor only
 * works on the strings it is given; EnterPlayDirectory does the disk work, and skips it when the
 * choice is ".".
 */
#include "hosts/common/play_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "replay/replay_settings.h"

namespace {
bool Given(const char* value) { return value && *value; }

// Makes dir and the parents it lacks; the ones made are private to the user.
bool MakeDirectories(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  // For /a/b/c with only /a present, the calls go up as far as /a, then b and c are made in turn.
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) return false;
  // EEXIST is accepted because another process may make the directory after the stat.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}
}  // namespace

PlaySettings PlaySettingsFromEnvironment() {
  PlaySettings s;
  s.dir = std::getenv("DORVEX_DIR");
  s.headless = std::getenv("DORVEX_HEADLESS");
  s.keys = std::getenv("DORVEX_KEYS");
  s.xdgDataHome = std::getenv("XDG_DATA_HOME");
  s.home = std::getenv("HOME");
  if (!Given(s.home))
    if (const passwd* pw = getpwuid(getuid())) s.home = pw->pw_dir;
  return s;
}

std::string PlayDirectoryFor(const PlaySettings& s) {
  if (Given(s.dir)) return s.dir;
  // DORVEX_KEYS counts even when empty, unlike the settings tested with Given.
  if ((s.headless && std::strcmp(s.headless, "1") == 0) || s.keys) return ".";
  // A relative XDG_DATA_HOME is no valid setting and is passed over.
  if (Given(s.xdgDataHome) && s.xdgDataHome[0] == '/') return std::string(s.xdgDataHome) + "/dorvex";
  if (Given(s.home)) return std::string(s.home) + "/.local/share/dorvex";
  return "";
}

bool EnterPlayDirectory() {
  std::string dir = PlayDirectoryFor(PlaySettingsFromEnvironment());
  if (dir == ".") return true;
  if (dir.empty()) {
    std::fprintf(stderr, "dorvex: no home directory to keep the game's files in; set DORVEX_DIR\n");
    return false;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Must come before chdir, which changes what relative paths refer to.
  AnchorPathSettings();
  if (!MakeDirectories(dir) || chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "dorvex: cannot make or enter the game's directory %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}
