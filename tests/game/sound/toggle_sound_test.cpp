#include <gtest/gtest.h>

#include "game/sound/sound_state.h"
#include "sound_fixture.h"

namespace {
struct ToggleCase {
  int16_t from, to;
  std::vector<std::string> music;  // what the music player is told
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.from << " -> " << c.to; }

class ToggleSoundTest : public ScratchDirTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleSoundTest, MovesBetweenOnAndOffAndSilencesOnlyTheMusicThatPlays) {
  const ToggleCase& c = GetParam();
  SoundState = c.from;
  StartTrace();
  ToggleSound();
  EXPECT_EQ(SoundState, c.to);
  EXPECT_EQ(StopTrace(), c.music);
}

// 0 and 3 never reach the music; 1 goes silent without stopping; back at 1
// the caller restores its own mix, so nothing is sent from here.
INSTANTIATE_TEST_SUITE_P(EveryState, ToggleSoundTest,
                         ::testing::Values(ToggleCase{0, 3, {}},
                                           ToggleCase{1, 2, {"MusicSetVolumes 0 0 0 0"}},
                                           ToggleCase{2, 1, {}}, ToggleCase{3, 0, {}}),
                         [](const auto& info) { return "From" + std::to_string(info.param.from); });

TEST(ToggleSoundTwice, ComesBackToWhereItStarted) {
  for (int16_t start = 0; start <= 3; ++start) {
    SoundState = start;
    ToggleSound();
    EXPECT_NE(SoundState, start);
    EXPECT_EQ(SoundState < 2, start >= 2) << "from " << start;
    ToggleSound();
    EXPECT_EQ(SoundState, start);
  }
}
}  // namespace
