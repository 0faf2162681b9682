// The speaker and music logs between the program and the renderer: bounded by
// what the renderer has not read, and what the renderer tells a host about
// silence to come.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/renderer.h"
#include "pc/clock.h"
#include "pc/music.h"
#include "pc/speaker.h"

namespace {
// Bounded logs for one test; unbounded again after it, as the other tests want.
class BoundedLogs : public ::testing::Test {
 protected:
  void SetUp() override { SetSoundEventLogsBounded(true); }
  void TearDown() override { SetSoundEventLogsBounded(false); }
};

TEST_F(BoundedLogs, KeepOnlyWhatTheRendererHasNotRead) {
  AudioRenderer renderer(44100);
  std::vector<int16_t> out;
  for (int i = 0; i < 20000; ++i) {
    Sound(uint16_t(500 + i % 300));
    AdvanceClock(1000);
    if (i % 100 == 99) {
      out.clear();
      renderer.RenderUntil(EmulatedMicros(), out);
      ASSERT_LE(SpeakerEvents().size(), 1000u) << "after " << i + 1 << " tones";
    }
  }
  NoSound();
  const size_t unread = SpeakerLog().End() - SpeakerLog().Begin();
  EXPECT_GE(unread, 1u) << "the last NoSound waits for the renderer";
  EXPECT_EQ(SpeakerEvents().back().hz, 0);
}

TEST_F(BoundedLogs, KeepNothingWithoutARenderer) {
  const size_t begin = SpeakerLog().End();
  for (int i = 0; i < 5000; ++i) Sound(600), NoSound();
  MusicSetVolumes(1, 2, 3, 4);
  EXPECT_EQ(SpeakerLog().End(), begin + 10000) << "every event is still counted";
  EXPECT_TRUE(SpeakerEvents().empty());
  EXPECT_TRUE(MusicEvents().empty());
}

TEST(UnboundedLogs, KeepTheWholeRunForTests) {
  const size_t before = SpeakerEvents().size();
  {
    AudioRenderer renderer(44100);
    for (int i = 0; i < 3000; ++i) Sound(700), AdvanceClock(100);
    NoSound();
    std::vector<int16_t> out;
    renderer.RenderUntil(EmulatedMicros(), out);
  }
  EXPECT_EQ(SpeakerEvents().size(), before + 3001);
}

TEST(QuietRenderer, SaysWhenTheNextSoundComesAndIsQuietUntilThen) {
  AudioRenderer renderer(44100);
  std::vector<int16_t> out;
  AdvanceClock(200000);
  renderer.RenderUntil(EmulatedMicros(), out);  // whatever earlier tests left has played out
  ASSERT_TRUE(renderer.Quiet());
  EXPECT_EQ(renderer.NextSoundMicros(), UINT64_MAX);

  NoSound();  // cannot make sound
  AdvanceClock(1000);
  EXPECT_EQ(renderer.NextSoundMicros(), UINT64_MAX);
  const uint64_t toneAt = EmulatedMicros() + 333;
  AdvanceClock(333);
  Sound(440);
  AdvanceClock(20000);
  NoSound();
  EXPECT_EQ(renderer.NextSoundMicros(), toneAt);

  out.clear();
  renderer.RenderUntil(toneAt, out);
  EXPECT_TRUE(renderer.Quiet()) << "nothing sounds before the tone";
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
  renderer.RenderUntil(toneAt + 1000, out);
  EXPECT_FALSE(renderer.Quiet());
  EXPECT_EQ(renderer.NextSoundMicros(), UINT64_MAX);
  AdvanceClock(100000);
  renderer.RenderUntil(EmulatedMicros(), out);
  EXPECT_TRUE(renderer.Quiet()) << "the tone's tail has died away";
}
}  // namespace
