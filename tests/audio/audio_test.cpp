// What the audio renderer makes of the speaker and music timelines: pitch,
// timing and the per-channel music volumes, measured on the rendered samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/renderer.h"
#include "pc/clock.h"
#include "pc/music.h"
#include "pc/speaker.h"
#include "tests/audio/mod_fixture.h"

namespace {
constexpr int Rate = 44100;

size_t SampleAt(uint64_t micros) { return size_t((micros * Rate + 999999) / 1000000); }

// Frequency of a waveform from its zero crossings (two per period).
double ZeroCrossingHz(const std::vector<int16_t>& s, size_t begin, size_t count) {
  int crossings = 0;
  for (size_t i = begin + 1; i < begin + count && i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  return crossings / 2.0 / (double(count) / Rate);
}

bool Silent(const std::vector<int16_t>& s, size_t begin, size_t count) {
  for (size_t i = begin; i < begin + count && i < s.size(); ++i)
    if (s[i] != 0) return false;
  return true;
}

// Renders everything up to `from` (thrown away), then up to `to`.
std::vector<int16_t> Render(AudioRenderer& r, uint64_t from, uint64_t to) {
  std::vector<int16_t> skipped, out;
  r.RenderUntil(from, skipped);
  r.RenderUntil(to, out);
  return out;
}

// The answer tune: three sweeps of 1 ms steps.
void PlayTune() {
  for (int f = 500; f <= 700; ++f) Sound(uint16_t(f)), Delay(1);
  for (int f = 700; f >= 600; --f) Sound(uint16_t(f)), Delay(1);
  for (int f = 600; f <= 900; ++f) Sound(uint16_t(f)), Delay(1);
  NoSound();
}

// The frequency the tune sounds in its millisecond `ms`.
double TuneHz(int ms) {
  if (ms <= 200) return 500 + ms;
  if (ms <= 301) return 700 - (ms - 201);
  return 600 + (ms - 302);
}

TEST(SpeakerSound, AnswerTuneRisesFallsAndRisesInPlace) {
  AdvanceClock(100000);  // whatever sounded before has died away
  const uint64_t start = EmulatedMicros() + 1234;  // not on a sample boundary
  AdvanceClock(1234);
  PlayTune();
  const uint64_t end = EmulatedMicros();
  ASSERT_EQ(end - start, 603000u);

  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, start - 1234, end + 100000);
  const size_t first = SampleAt(start) - SampleAt(start - 1234), last = SampleAt(end) - SampleAt(start - 1234);
  EXPECT_TRUE(Silent(s, 0, first)) << "nothing before the first Sound";
  EXPECT_FALSE(Silent(s, first, 60)) << "the first step is heard at once";
  // The speaker's steps and its cone ring on for a few milliseconds, then exact zeros.
  EXPECT_TRUE(Silent(s, last + SampleAt(60000), s.size() - last - SampleAt(60000)));

  // 20 ms windows, 10 ms apart: each estimate follows the tune's own frequency.
  std::vector<double> measured;
  for (int ms = 10; ms + 20 <= 603; ms += 10) {
    double expected = 0;
    for (int k = ms; k < ms + 20; ++k) expected += TuneHz(k) / 20;
    double hz = ZeroCrossingHz(s, first + SampleAt(uint64_t(ms) * 1000), SampleAt(20000));
    EXPECT_NEAR(hz, expected, 30) << "window at " << ms << " ms";
    measured.push_back(hz);
  }
  // The turning points: near 700 at 0.2 s, near 600 at 0.3 s, near 900 at the end.
  EXPECT_NEAR(measured[18], 700, 30);
  EXPECT_NEAR(measured[28], 600, 30);
  EXPECT_NEAR(measured.back(), 890, 30);
  EXPECT_LT(measured[1], measured[16]);
  EXPECT_GT(measured[19], measured[27]);
  EXPECT_LT(measured[30], measured[56]);
}

TEST(SpeakerSound, ClickIsHeardForTheRedrawAndDiesAwayAfterIt) {
  // Sound(500) before the tile is redrawn, NoSound once it is: 8 ms of drawing.
  AdvanceClock(100000);
  const uint64_t before = EmulatedMicros() + 500;
  AdvanceClock(500);
  Sound(500);
  AdvanceClock(8000);
  NoSound();
  const uint64_t after = EmulatedMicros();
  AdvanceClock(100000);

  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, before - 500, after + 100000);
  const size_t on = SampleAt(before) - SampleAt(before - 500);
  const size_t off = SampleAt(after) - SampleAt(before - 500);
  EXPECT_TRUE(Silent(s, 0, on));
  // Every millisecond of the click sounds.
  for (size_t i = on; i + SampleAt(1000) <= off; i += SampleAt(1000))
    EXPECT_FALSE(Silent(s, i, SampleAt(1000))) << "sample " << i;
  EXPECT_TRUE(Silent(s, off + SampleAt(60000), s.size() - off - SampleAt(60000)));
  EXPECT_TRUE(r.Quiet());
  EXPECT_NEAR(ZeroCrossingHz(s, on + SampleAt(2000), off - on - SampleAt(2000)), 500, 90);
}

// Plays fixture modules from a scratch directory as the program does: by a
// file name whose case differs from the file's.
class MusicMix : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dorvex_music_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(getcwd(oldDir_, sizeof oldDir_), oldDir_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    MusicStop();
    ASSERT_EQ(chdir(oldDir_), 0);
    std::system(("rm -rf " + dir_).c_str());
  }
  int16_t Start(const std::vector<uint8_t>& module) {
    EXPECT_TRUE(WriteBytes("DORVEX.MOD", module));
    int16_t result = -1;
    MusicInit();
    MusicStart(result, 7, 14000, 0, 4, "dorvex.mod");
    return result;
  }
  std::string dir_;
  char oldDir_[4096];
};

// Channel 1 plays 259 Hz (period 428), channel 2 775 Hz (period 143), all song long.
std::vector<uint8_t> TwoVoiceModule() {
  return BuildMod({0}, 0, {{0, 0, 0, 428}, {0, 0, 1, 143}});
}

TEST_F(MusicMix, EachChannelIsHeardAtItsOwnVolumeFromTheCall) {
  const uint64_t t0 = EmulatedMicros();
  ASSERT_EQ(Start(TwoVoiceModule()), 0);
  MusicSetVolumes(255, 0, 0, 0);
  AdvanceClock(300000);
  const uint64_t t1 = EmulatedMicros() + 777;
  AdvanceClock(777);
  MusicSetVolumes(0, 255, 255, 255);
  AdvanceClock(300000);
  const uint64_t t2 = EmulatedMicros();
  MusicSetVolumes(0, 0, 255, 255);
  AdvanceClock(300000);
  const uint64_t t3 = EmulatedMicros();
  MusicSetVolumes(255, 255, 0, 0);
  AdvanceClock(300000);
  const uint64_t t4 = EmulatedMicros();

  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, t0, t4);
  auto at = [&](uint64_t t) { return SampleAt(t) - SampleAt(t0); };
  const size_t window = SampleAt(200000);
  EXPECT_NEAR(ZeroCrossingHz(s, at(t0 + 50000), window), 259, 15) << "channel 1 alone";
  EXPECT_NEAR(ZeroCrossingHz(s, at(t1 + 50000), window), 775, 15) << "channel 1 muted";
  // A change moves over 5 ms from the sample of the call, not from the next frame.
  const size_t ramp = SampleAt(5000);
  EXPECT_TRUE(Silent(s, at(t2) + ramp, at(t3) - at(t2) - ramp)) << "both playing channels muted";
  EXPECT_FALSE(Silent(s, at(t2), ramp - 20));
  EXPECT_FALSE(Silent(s, at(t3), 20));
}

TEST_F(MusicMix, HalfVolumeHalvesTheChannel) {
  const uint64_t t0 = EmulatedMicros();
  ASSERT_EQ(Start(TwoVoiceModule()), 0);
  MusicSetVolumes(255, 0, 0, 0);
  AdvanceClock(100000);
  const uint64_t t1 = EmulatedMicros();
  MusicSetVolumes(128, 0, 0, 0);
  AdvanceClock(100000);
  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, t0, EmulatedMicros());
  auto peak = [&](size_t from, size_t n) {
    int p = 0;
    for (size_t i = from; i < from + n; ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
  };
  const size_t mid = SampleAt(t1) - SampleAt(t0);
  const int full = peak(SampleAt(20000), mid - SampleAt(20000));
  const int half = peak(mid + SampleAt(5000), s.size() - mid - SampleAt(5000));  // once the ramp is done
  ASSERT_GT(full, 1000);
  EXPECT_NEAR(double(half) / full, 128.0 / 255, 0.02);
}

TEST_F(MusicMix, SongStartsAgainFromItsFirstPositionWithoutAPause) {
  // Position 0 sounds 259 Hz, position 1 775 Hz, 0.24 s each (a pattern break
  // after two rows). The module's own restart byte points at position 1; the
  // player must go back to position 0 instead.
  const uint64_t t0 = EmulatedMicros();
  ASSERT_EQ(Start(BuildMod({0, 1}, 1,
                           {{0, 0, 0, 428}, {0, 1, 0, 0, 0xD, 0}, {1, 0, 0, 143}, {1, 1, 0, 0, 0xD, 0}})),
            0);
  MusicSetVolumes(255, 255, 255, 255);
  AdvanceClock(1500000);
  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, t0, EmulatedMicros());
  const size_t window = SampleAt(160000);
  const double expected[] = {259, 775, 259, 775, 259, 775};
  for (int part = 0; part < 6; ++part)
    EXPECT_NEAR(ZeroCrossingHz(s, SampleAt(uint64_t(part) * 240000 + 40000), window), expected[part], 20)
        << "part " << part;
  // No gap at the loop: every 5 ms of the run holds sound.
  for (size_t i = 0; i + SampleAt(5000) <= s.size(); i += SampleAt(5000))
    ASSERT_FALSE(Silent(s, i, SampleAt(5000))) << "silence at sample " << i;
}

TEST_F(MusicMix, MissingModuleGivesAnErrorAndSilence) {
  const uint64_t t0 = EmulatedMicros();
  int16_t result = 0;
  MusicInit();
  MusicStart(result, 7, 14000, 0, 4, "missing.mod");
  EXPECT_NE(result, 0);
  MusicSetVolumes(255, 255, 255, 255);
  AdvanceClock(100000);
  MusicStop();
  MusicStop();  // nothing plays: harmless
  AdvanceClock(100000);
  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, t0, EmulatedMicros());
  EXPECT_TRUE(Silent(s, 0, s.size()));
}

TEST_F(MusicMix, StopEndsTheMusicAtItsSample) {
  const uint64_t t0 = EmulatedMicros();
  ASSERT_EQ(Start(TwoVoiceModule()), 0);
  AdvanceClock(100000);
  const uint64_t t1 = EmulatedMicros();
  MusicStop();
  AdvanceClock(100000);
  AudioRenderer r(Rate);
  std::vector<int16_t> s = Render(r, t0, EmulatedMicros());
  const size_t stop = SampleAt(t1) - SampleAt(t0);
  EXPECT_FALSE(Silent(s, stop - 50, 50));
  EXPECT_TRUE(Silent(s, stop, s.size() - stop));
}

// What a host that pauses its device learns: silenced music is quiet once its
// ramp is done, and the call that brings it back is the next sound.
TEST_F(MusicMix, SilencedMusicIsQuietUntilItsVolumesReturn) {
  AudioRenderer r(Rate);
  std::vector<int16_t> s;
  ASSERT_EQ(Start(TwoVoiceModule()), 0);
  MusicSetVolumes(255, 255, 0, 0);
  AdvanceClock(100000);
  r.RenderUntil(EmulatedMicros(), s);
  EXPECT_FALSE(r.Quiet());
  MusicSetVolumes(0, 0, 0, 0);
  EXPECT_EQ(r.NextSoundMicros(), UINT64_MAX) << "silencing makes no sound";
  AdvanceClock(2000);
  r.RenderUntil(EmulatedMicros(), s);
  EXPECT_FALSE(r.Quiet()) << "within its ramp";
  AdvanceClock(4000);
  r.RenderUntil(EmulatedMicros(), s);
  EXPECT_TRUE(r.Quiet());
  const uint64_t back = EmulatedMicros() + 50000;
  AdvanceClock(50000);
  MusicSetVolumes(255, 255, 0, 0);
  AdvanceClock(1000);
  EXPECT_EQ(r.NextSoundMicros(), back);
  s.clear();
  r.RenderUntil(back, s);
  EXPECT_TRUE(Silent(s, 0, s.size()));
  EXPECT_TRUE(r.Quiet());
  r.RenderUntil(EmulatedMicros(), s);
  EXPECT_FALSE(r.Quiet());
  EXPECT_FALSE(Silent(s, 0, s.size())) << "the song sounds again from the call";
}
}  // namespace
