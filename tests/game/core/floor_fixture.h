// A fresh play screen for in-process tests of the floor: graphics open, the
// program-wide values reset, key scripts typed by a ScriptHost and the event
// trace (Delay, Sound, MusicSetVolumes) read back as lines.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/board.h"
#include "game/core/state.h"
#include "game/graphics/board_draw.h"
#include "game/graphics/panels.h"
#include "pc/graph.h"
#include "pc/key_buffer.h"
#include "pc/random.h"
#include "pc/trace_file.h"
#include "game/sound/sound_state.h"
#include "support/script_host.h"
#include "support/scratch_dir.h"

class FloorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(nullptr);
    ClearKeyboard();
    InitGraph();
    ResetGameState();
    RandSeed = 1;
    IdleEnabled = 0;
    SoundState = 0;
  }
  void TearDown() override {
    CloseTraceFile();
    SetHost(nullptr);
  }

  // The play screen and a fresh floor of n x n with the figure on tile 1.
  void NewFloor(int n) {
    BoardSize = int16_t(n);
    DrawPlayScreen();
    LayFloor();
    PlaceFigure(1);
  }
  void PlaceFigure(int tile) {
    PlayerX = uint8_t((tile - 1) % BoardSize);
    PlayerY = uint8_t((tile - 1) / BoardSize);
    CurrentTile = int16_t(tile);
    DrawFigure();
  }
  void SetLayers(int tile, int layers) {
    TileLayers[tile] = int16_t(layers);
    DrawTile((tile - 1) % BoardSize, (tile - 1) / BoardSize);
  }

  // Types the keys into WalkToAnswer until they are used up and it waits again.
  void WalkUntilKeysRunOut(const std::string& keys) {
    ScriptHost host(keys);
    EXPECT_THROW(WalkToAnswer(), ScriptEnded) << "the walk returned on " << keys;
  }

  void StartTrace() { ASSERT_TRUE(OpenTraceFile((dir_ / "trace.txt").string())); }
  // The events since StartTrace, without their times.
  std::vector<std::string> StopTrace() {
    CloseTraceFile();
    std::ifstream in(dir_ / "trace.txt");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }
  static int Count(const std::vector<std::string>& events, const std::string& event) {
    int n = 0;
    for (const std::string& e : events) n += e == event;
    return n;
  }

  // The colour most of a tile's pixels have: the fill of a tile, 0 for a hole.
  static int MainColour(int tile) {
    const int x0 = ((tile - 1) % BoardSize) * TileSize + BoardOffset;
    const int y0 = ((tile - 1) / BoardSize) * TileSize + BoardOffset;
    std::map<int, int> counts;
    for (int y = y0; y < y0 + TileSize; ++y)
      for (int x = x0; x < x0 + TileSize; ++x) ++counts[GetPixel(x, y)];
    int best = -1, most = -1;
    for (auto [colour, n] : counts)
      if (n > most) best = colour, most = n;
    return best;
  }

  static std::vector<uint8_t> Pixels(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> p;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) p.push_back(uint8_t(GetPixel(x, y)));
    return p;
  }

  ScratchDir dir_{"floor"};
};
