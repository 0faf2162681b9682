/*
 * Checks the answer tune in two ways: as the ordered trace of calls, and as speaker events stamped
 * with emulated time. ExpectedTune builds the trace that PlayAnswerTune must leave in states 0 and
 * 1; in states 2 and 3 the same call must leave no trace, no speaker event and no time passed.
 */
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/speaker.h"
#include "game/sound/sound_state.h"
#include "game/sound/speaker_effects.h"
#include "sound_fixture.h"

namespace {
std::vector<std::string> ExpectedTune() {
  std::vector<std::string> events;
  auto step = [&](int f) {
    events.push_back("Sound " + std::to_string(f));
    events.push_back("Delay 1");
  };
  // Both ends of a sweep are included, giving 201 + 101 + 301 = 603 tones of two trace lines each.
  for (int f = 500; f <= 700; ++f) step(f);
  for (int f = 700; f >= 600; --f) step(f);
  for (int f = 600; f <= 900; ++f) step(f);
  events.push_back("NoSound");
  return events;
}

using AnswerTuneTest = ScratchDirTest;

TEST_F(AnswerTuneTest, ThreeSweepsOfOneMillisecondStepsWhileSoundIsOn) {
  for (int16_t state : {0, 1}) {
    SoundState = state;
    // Nothing here clears the speaker events between the two states, so the comparison starts at
    // this index.
    const size_t firstEvent = SpeakerEvents().size();
    const uint64_t start = EmulatedMicros();
    StartTrace();
    PlayAnswerTune();
    EXPECT_EQ(StopTrace(), ExpectedTune()) << "SoundState " << state;

    // 603 tones, each held for 1 ms, the turning points 700 and 600 twice.
    const std::vector<SpeakerEvent> tune(SpeakerEvents().begin() + firstEvent, SpeakerEvents().end());
    ASSERT_EQ(tune.size(), 604u);
    for (size_t i = 0; i < tune.size(); ++i) EXPECT_EQ(tune[i].micros, start + 1000 * i) << i;
    EXPECT_EQ(tune[200].hz, 700);
    EXPECT_EQ(tune[201].hz, 700);
    EXPECT_EQ(tune[301].hz, 600);
    EXPECT_EQ(tune[302].hz, 600);
    EXPECT_EQ(tune[602].hz, 900);
    EXPECT_EQ(tune.back().hz, 0);
    EXPECT_EQ(EmulatedMicros() - start, 603000u);
  }
}

TEST_F(AnswerTuneTest, SilentAndInstantWhileSoundIsOff) {
  for (int16_t state : {2, 3}) {
    SoundState = state;
    const size_t events = SpeakerEvents().size();
    const uint64_t start = EmulatedMicros();
    StartTrace();
    PlayAnswerTune();
    EXPECT_TRUE(StopTrace().empty()) << "SoundState " << state;
    EXPECT_EQ(SpeakerEvents().size(), events);
    EXPECT_EQ(EmulatedMicros(), start);
  }
}
}  // namespace
