#include <gtest/gtest.h>

#include "game/core/board.h"
#include "game/core/state.h"
#include "game/graphics/board_draw.h"
#include "game/graphics/panels.h"
#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/speaker.h"
#include "game/sound/sound_state.h"
#include "sound_fixture.h"
#include "support/script_host.h"

namespace {
using StepClickTest = ScratchDirTest;

struct Step {
  std::vector<SpeakerEvent> speaker;
  uint64_t keyRead = 0;  // when the move's key was read
  uint64_t redraw = 0;   // how long redrawing the tile left behind takes
};

// One step right from tile 1 on a fresh 4 x 4 floor, in the given state.
Step StepRight(int16_t state) {
  InitGraph();
  BoardSize = 4;
  ThinDelay = 0;
  IdleEnabled = 0;
  QuitRequest = 0;
  DrawPlayScreen();
  LayFloor();
  PlayerX = PlayerY = 0;
  CurrentTile = 1;
  AnswerTile = 16;
  DrawFigure();
  SoundState = state;

  Step step;
  const size_t first = SpeakerEvents().size();
  ScriptHost host("6");
  const std::string trace = "step_trace.txt";  // in the test's scratch directory
  OpenTraceFile(trace);
  EXPECT_THROW(WalkToAnswer(), ScriptEnded);
  CloseTraceFile();
  step.speaker.assign(SpeakerEvents().begin() + first, SpeakerEvents().end());
  std::istringstream lines(ReadWholeFile(trace));
  std::string line;
  while (std::getline(lines, line))
    if (line.find(" ReadKey 54") != std::string::npos) step.keyRead = std::stoull(line);
  std::remove(trace.c_str());

  // Tile 1 again, as it was redrawn: seven layers, the figure elsewhere.
  EXPECT_EQ(PlayerX, 1);
  EXPECT_EQ(TileLayers[1], 7);
  const uint64_t start = EmulatedMicros();
  DrawTile(0, 0);
  step.redraw = EmulatedMicros() - start;
  CloseGraph();
  return step;
}

TEST_F(StepClickTest, ClicksWhileTheTileLeftBehindIsRedrawnOnlyWhileSoundIsOn) {
  const Step on = StepRight(0);
  ASSERT_EQ(on.speaker.size(), 2u);
  EXPECT_EQ(on.speaker[0].hz, 500);
  EXPECT_EQ(on.speaker[1].hz, 0);
  EXPECT_GT(on.redraw, 0u);
  EXPECT_EQ(on.speaker[1].micros - on.speaker[0].micros, on.redraw);
  const uint64_t offAfterKey = on.speaker[1].micros - on.keyRead;

  for (int16_t state : {1, 2, 3}) {
    const Step s = StepRight(state);
    if (state == 1) {
      ASSERT_EQ(s.speaker.size(), 2u);
      EXPECT_EQ(s.speaker[0].hz, 500);
      EXPECT_EQ(s.speaker[1].micros - s.speaker[0].micros, s.redraw);
    } else {
      // No click, but the speaker is still switched off after the redraw.
      ASSERT_EQ(s.speaker.size(), 1u) << "SoundState " << state;
      EXPECT_EQ(s.speaker[0].hz, 0);
    }
    EXPECT_EQ(s.speaker.back().micros - s.keyRead, offAfterKey) << "SoundState " << state;
  }
}
}  // namespace
