// A fresh graphics screen, a scratch directory for the player file and a key
// script host for every test of the menus; the program-wide values the menus
// read are reset to those of a run without options.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/graphics/idle.h"
#include "audio/renderer.h"
#include "files/files.h"
#include "pc/graph.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "game/players/register.h"
#include "game/sound/sound_state.h"
#include "support/script_host.h"
#include "support/scratch_dir.h"

inline std::vector<uint8_t> Screen() {
  const uint8_t* p = ScreenPixels();
  return std::vector<uint8_t>(p, p + ScreenWidth * ScreenHeight);
}
inline uint8_t At(const std::vector<uint8_t>& screen, int x, int y) {
  return screen[size_t(y) * ScreenWidth + x];
}
// Colour numbers of a rectangle, row by row, corners inclusive.
inline std::vector<uint8_t> Region(const std::vector<uint8_t>& screen, int x1, int y1, int x2,
                                   int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.push_back(At(screen, x, y));
  return out;
}
inline int CountColour(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2,
                       uint8_t colour) {
  int n = 0;
  for (uint8_t c : Region(screen, x1, y1, x2, y2)) n += c == colour;
  return n;
}
// A raw screen dump written by a shot: the colour numbers without the palette.
inline std::vector<uint8_t> DumpPixels(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != size_t(ScreenWidth * ScreenHeight + 48)) return {};
  bytes.resize(ScreenWidth * ScreenHeight);
  return bytes;
}

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Enter();
    host.Load("");
    InitGraph();
    RandSeed = 1;
    ChangeColourScheme();
    BoardSize = 4;
    CurrentTile = -1;
    KeyCode = 255;
    QuitRequest = 0;
    ThinDelay = 2;
    FixedBoard = 0;
    IdleEnabled = 0;  // a still screen, so that restored areas compare byte for byte
    SoundState = 0;
    PlayerCount = 0;
    CurrentPlayer = 0;
  }

  // Runs `call` with the keys of `script`; true when it returned before the
  // script ran out, false when it was waiting for more keys.
  template <typename Call>
  bool Run(const std::string& script, Call call) {
    host.Load(script);
    try {
      call();
    } catch (const ScriptEnded&) {
      return false;
    }
    return true;
  }

  // A player of the register, in the table and in the file as the game read it
  // at start (a save reads the file again and keeps what it holds).
  static void AddRecord(const std::string& name, int16_t games, int16_t level, int16_t hiScore) {
    PlayerRecord& r = PlayerTable[++PlayerCount];
    r.NameLength = 16;
    std::memset(r.Name, ' ', 16);
    std::memcpy(r.Name, name.data(), name.size());
    r.GamesPlayed = games;
    r.Level = level;
    r.HiScore = hiScore;
    std::ofstream(ResolveFileName("dorvex.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(&PlayerTable[1]), std::streamsize(PlayerCount) * 23);
  }
  // No players, in the table or in the file.
  static void NoPlayers() {
    PlayerCount = 0;
    CurrentPlayer = 0;
    std::filesystem::remove(ResolveFileName("dorvex.dat"));
  }
  static std::string Padded(std::string name) {
    name.resize(16, ' ');
    return name;
  }
  static std::string NameOf(int slot) { return std::string(PlayerTable[slot].Name, 16); }

  // The player file as it is on disk now ("" when there is none).
  static std::string PlayerFile() {
    std::ifstream in(ResolveFileName("dorvex.dat"), std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool PlayerFileExists() { return std::filesystem::exists(ResolveFileName("dorvex.dat")); }

  ScriptHost host;

 private:
  ScratchDir dir_{"menus"};
};
