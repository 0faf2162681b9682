// Whole runs of dorvex against the files it reads and writes, as an ordinary
// player (see support/unprivileged.h): what a save does, what it refuses and
// what it leaves behind.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/player_record.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

class FileRun : public ::testing::Test {
 protected:
  // Key scripts (the sound setting file is there, so no question is asked).
  static constexpr const char* NewAnn = "Space A n n Enter y x 5";  // a new player, saved
  static constexpr const char* AnnPlays = "Space A n n Enter x 1 Esc y x 5";  // a known one, a game

  fs::path At(const std::string& name) const { return game_.PlayDir() / name; }
  // A file of the player's in the play directory.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
    game_.Chown(At(name));
  }
  std::string Read(const std::string& name) const { return Unprivileged::Slurp(At(name)); }
  void SoundOff() const { Write("dorvex.cfg", "sound=\r\noff\r\n"); }
  struct stat Stat(const std::string& name) const {
    struct stat st {};
    lstat(At(name).c_str(), &st);
    return st;
  }
  // The entries of the play directory other than those named.
  int OtherEntries(std::initializer_list<const char*> known) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) {
      bool listed = false;
      for (const char* k : known) listed |= e.path().filename() == k;
      n += !listed;
    }
    return n;
  }

  Unprivileged game_;
};
