// The listener's own music and speaker levels, and the end of a stream.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sound_mixer.h"

namespace {
constexpr int Rate = 44100;

// A second of the speaker at 700 Hz over the music, the levels set at 0.5 s.
std::vector<int16_t> Render(bool setLevels, double music, double speaker) {
  SoundMixer m(Rate);
  std::vector<int16_t> out;
  m.MusicStart(DORVEX_DATA_DIR "/dorvex.mod", 14000);
  const uint8_t full[4] = {255, 255, 255, 0};
  m.MusicVolumes(full);
  m.Speaker(0, 700);
  m.RenderTo(Rate / 2, out);
  if (setLevels) m.SetLevels(music, speaker);
  m.RenderTo(Rate, out);
  return out;
}

TEST(ListenerLevels, FullLevelsLeaveTheGamesMixBitForBit) {
  EXPECT_EQ(Render(true, 1, 1), Render(false, 1, 1));
}

TEST(ListenerLevels, EachLevelScalesItsOwnSourceAfterA5MsRamp) {
  const std::vector<int16_t> full = Render(false, 1, 1);
  const std::vector<int16_t> mute = Render(true, 0, 0);
  const std::vector<int16_t> musicOnly = Render(true, 1, 0);
  const std::vector<int16_t> speakerOnly = Render(true, 0, 1);
  const std::vector<int16_t> half = Render(true, 0.5, 0.5);
  const size_t set = Rate / 2, settled = set + 220;
  for (size_t i = 0; i < set; ++i) ASSERT_EQ(half[i], full[i]) << "nothing changes before the setting";
  for (size_t i = settled; i < full.size(); ++i) {
    ASSERT_EQ(mute[i], 0) << i;
    ASSERT_NEAR(musicOnly[i] + speakerOnly[i], full[i], 1) << i;
    ASSERT_NEAR(half[i], full[i] / 2.0, 1) << i;
  }
  bool speakerHeard = false, musicHeard = false;
  for (size_t i = settled; i < full.size(); ++i) speakerHeard |= speakerOnly[i] != 0, musicHeard |= musicOnly[i] != 0;
  EXPECT_TRUE(speakerHeard && musicHeard) << "both sources sound on their own";
  // The ramp: the muted stream moves by no more in a sample than the full one does, plus its 220th.
  int most = 0, ownMost = 0;
  for (size_t i = set; i < settled + 1; ++i) {
    most = std::max(most, std::abs(mute[i] - mute[i - 1]));
    ownMost = std::max(ownMost, std::abs(full[i] - full[i - 1]));
  }
  EXPECT_LE(most, ownMost + 32768 / 220 + 1);
  EXPECT_NE(mute[set + 110], 0) << "halfway down the ramp it still sounds";
}
}  // namespace
