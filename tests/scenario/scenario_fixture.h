// Runs the real dorvex headless in a scratch directory with a key script, and
// reads back what it left: files, console output, trace and screen dumps.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/player_record.h"
#include "support/scratch_dir.h"

class Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void SoundOff() { Write("dorvex.cfg", "sound=\r\noff\r\n"); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  // The player file under whichever case it was written ("" when there is none).
  std::filesystem::path PlayerPath() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (name == "dorvex.dat") return entry.path();
    }
    return {};
  }
  bool HasPlayerFile() const { return !PlayerPath().empty(); }
  std::string PlayerFile() const {
    return HasPlayerFile() ? Read(PlayerPath().filename().string()) : "";
  }
  void RemovePlayerFile() {
    if (HasPlayerFile()) std::filesystem::remove(PlayerPath());
  }

  std::string environment;  // more VARIABLE=value settings for Play, blank-separated

  // Runs dorvex with the key script and the game's own parameters; the exit code.
  int Play(const std::string& keys, const std::string& params = "", const std::string& seed = "1") {
    Write("keys.txt", keys);
    const std::string command = "cd '" + dir_.string() +
                                "' && env " + environment + " DORVEX_HEADLESS=1 DORVEX_SEED=" + seed +
                                " DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt '" DORVEX_BINARY "' " +
                                params + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Console() const { return Read("out.txt"); }
  std::string Trace() const { return Read("trace.txt"); }

  // The trace's events without their times.
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    std::istringstream in(Trace());
    std::string line;
    while (std::getline(in, line)) {
      const size_t blank = line.find(' ');
      events.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return events;
  }
  int CountEvent(const std::string& event) const {
    int n = 0;
    for (const std::string& e : Events()) n += e == event;
    return n;
  }

  // The colour numbers of a raw dump (the 48 palette bytes after them dropped).
  std::vector<uint8_t> Pixels(const std::string& dump) const {
    const std::string bytes = Read(dump);
    if (bytes.size() != 640u * 480u + 48u) return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 640 * 480);
  }
  static uint8_t At(const std::vector<uint8_t>& pixels, int x, int y) {
    return pixels[size_t(y) * 640 + x];
  }

  ScratchDir dir_{"scenario"};
};
