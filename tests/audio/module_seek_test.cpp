// A silenced song is not played while nobody hears it: the game's module
// finds its place again by jumping to an order's start, and comes back the
// same to the sample as if it had been played all along. Any other module is
// played through as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "audio/module_stream.h"
#include "tests/audio/mixer_fixture.h"
#include "tests/audio/mod_fixture.h"

namespace {
constexpr const char* GameModule = DORVEX_DATA_DIR "/dorvex.mod";
constexpr uint64_t FrameSamples = 280;     // at 14,000 Hz
constexpr uint64_t OrderSamples = 384 * FrameSamples;
constexpr uint64_t PassSamples = 4608 * FrameSamples;
constexpr size_t Window = 700;  // samples compared after each place: two frames and more

using Samples = std::vector<Frame>;

Samples Read(ModuleStream& s, size_t n) {
  Samples out(n);
  for (Frame& f : out) f = s.Next();
  return out;
}

std::string FixturePath() {
  const std::string path = "/tmp/dorvex_seek_" + std::to_string(getpid()) + ".mod";
  WriteBytes(path, BuildMod({0, 1}, 0, {{0, 0, 0, 428}, {0, 16, 1, 214}, {1, 8, 2, 320}, {1, 40, 0, 0}}));
  return path;
}

// The Window samples from each place (in order), from one stream played from the start.
std::vector<Samples> Continuous(const char* path, const std::vector<uint64_t>& places) {
  ModuleStream s;
  EXPECT_TRUE(s.Open(path, 14000));
  std::vector<Samples> at(places.size());
  size_t first = 0;  // the earliest window not yet full
  for (uint64_t n = 0; first < places.size(); ++n) {
    const Frame f = s.Next();
    for (size_t i = first; i < places.size() && places[i] <= n; ++i)
      if (at[i].size() < Window) at[i].push_back(f);
    while (first < places.size() && at[first].size() == Window) ++first;
  }
  return at;
}

TEST(ModuleSeek, TheGameSongFoundAgainEqualsTheSongPlayedThrough) {
  // In order: every order's first sample and the ones
  // around it, places within orders and frames, the end of a pass and the
  // passes after it.
  std::vector<uint64_t> places = {0, 1, FrameSamples - 1, FrameSamples, FrameSamples + 137};
  for (uint64_t o = 1; o < 12; ++o)
    for (uint64_t p : {o * OrderSamples - 1, o * OrderSamples, o * OrderSamples + FrameSamples * 200 + 93})
      places.push_back(p);
  for (uint64_t p : {PassSamples - 57, PassSamples + Window, PassSamples + OrderSamples * 5 + 1111,
                     2 * PassSamples - 1, 2 * PassSamples + OrderSamples * 11 + FrameSamples * 383})
    places.push_back(p);
  const std::vector<Samples> want = Continuous(GameModule, places);
  for (size_t i = 0; i < places.size(); ++i) {
    ModuleStream s;
    ASSERT_TRUE(s.Open(GameModule, 14000));
    EXPECT_TRUE(s.Seeks());
    s.Forward(places[i]);
    EXPECT_EQ(Read(s, Window), want[i]) << "at sample " << places[i];
    // Found from an order's start, not played through from the song's.
    EXPECT_LE(s.FramesPlayed(), 384u + 3) << "at sample " << places[i];
  }
}

TEST(ModuleSeek, OneStreamMovedOnAndPlayedByTurnsStaysInStep) {
  // Forward from wherever the stream stands: mid-frame, at a frame's end,
  // just behind the place (played on), behind by more than a pass.
  const std::vector<uint64_t> steps = {5000, 280 - 60, 1, OrderSamples * 3, 0, PassSamples + 4321, 99999};
  std::vector<uint64_t> places;
  uint64_t at = 0;
  for (uint64_t s : steps) {
    at += s;
    places.push_back(at);
    at += Window;
  }
  for (const char* path : {GameModule, "fixture"}) {
    const std::string file = std::string(path) == "fixture" ? FixturePath() : path;
    const std::vector<Samples> want = Continuous(file.c_str(), places);
    ModuleStream s;
    ASSERT_TRUE(s.Open(file.c_str(), 14000));
    for (size_t i = 0; i < steps.size(); ++i) {
      s.Forward(steps[i]);
      EXPECT_EQ(Read(s, Window), want[i]) << path << ", step " << i;
    }
  }
}

TEST(ModuleSeek, AnyOtherModuleIsPlayedThrough) {
  const std::string path = FixturePath();
  ModuleStream s;
  ASSERT_TRUE(s.Open(path.c_str(), 14000));
  EXPECT_FALSE(s.Seeks());
  const uint64_t place = 3 * 64 * 6 * FrameSamples + 12345;  // into the song's second pass
  s.Forward(place);
  EXPECT_EQ(s.FramesPlayed(), place / FrameSamples + 1);
  EXPECT_EQ(Read(s, Window), Continuous(path.c_str(), {place})[0]);
  // The same module with one byte changed is not the game's song either.
  std::ifstream in(GameModule, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string changed = bytes.str();
  changed[3] ^= 1;  // in the title
  ModuleStream other;
  ASSERT_TRUE(other.OpenUnchecked(changed, 14000));
  EXPECT_FALSE(other.Seeks());
  ModuleStream game;
  ASSERT_TRUE(game.Open(GameModule, 11025));
  EXPECT_FALSE(game.Seeks()) << "known at 14,000 Hz only";
}

// The music heard, silenced at `off` and heard again at `on`: the second after
// it, ramp included, equals the song heard throughout.
struct Silence {
  const char* name;
  uint64_t off, on;
  bool tone;  // the speaker sounds in the silence (the mix goes sample by sample)
  bool fixture;
};

class SilencedSong : public testing::TestWithParam<Silence> {};

TEST_P(SilencedSong, ComesBackToTheSample) {
  const Silence& c = GetParam();
  const std::string module = c.fixture ? FixturePath() : GameModule;
  const std::vector<TimedEvent> heard = {StartAt(0), VolumesAt(0, 255, 200, 255, 128)};
  std::vector<TimedEvent> silenced = heard;
  silenced.push_back(VolumesAt(c.off, 0, 0, 0, 0));
  if (c.tone) silenced.push_back(ToneAt(c.off + 500000, 440)), silenced.push_back(ToneAt(c.off + 900000, 0));
  silenced.push_back(VolumesAt(c.on, 255, 200, 255, 128));
  const uint64_t end = c.on + 1000000;
  const std::vector<double> a = RenderTimeline(heard, end, module), b = RenderTimeline(silenced, end, module);
  ASSERT_EQ(a.size(), b.size());
  const size_t back = size_t((c.on * 44100 + 999999) / 1000000);
  for (size_t n = back + 220; n < a.size(); ++n) ASSERT_EQ(a[n], b[n]) << "sample " << n;
  double peak = 0;
  for (size_t n = back + 220; n < a.size(); ++n) peak = std::max(peak, std::abs(a[n]));
  EXPECT_GT(peak, 1000) << "music is heard after the silence";
}

INSTANTIATE_TEST_SUITE_P(
    Silences, SilencedSong,
    testing::Values(Silence{"WithinAnOrder", 1000000, 3500123, false, false},
                    Silence{"AcrossOrders", 2000000, 31000777, false, false},
                    Silence{"WithASpeakerToneInIt", 2000000, 9000001, true, false},
                    Silence{"IntoTheNextPass", 40000000, 95000333, false, false},
                    Silence{"OtherModule", 1000000, 20000000, true, true}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
