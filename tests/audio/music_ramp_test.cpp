// Volume changes in the music: a 5 ms linear ramp from the change's own
// sample, no zipper noise above 8 kHz, and a song that keeps its place while
// it is silenced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "tests/audio/mixer_fixture.h"
#include "tests/audio/mod_fixture.h"
#include "tools/dev/sound_analysis.h"

namespace {
constexpr int Rate = 44100;
constexpr size_t RampSamples = 220;  // 5 ms

size_t SampleAt(uint64_t micros) { return size_t((micros * Rate + 999999) / 1000000); }

std::string WriteModule(const std::vector<uint8_t>& bytes) {
  const std::string path = "/tmp/dorvex_ramp_" + std::to_string(getpid()) + ".mod";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST(MusicRamp, AChangeMovesLinearlyOverFiveMillisecondsFromItsSample) {
  // Channel 1 holds a 259 Hz note all song long.
  const std::string module = WriteModule(BuildMod({0}, 0, {{0, 0, 0, 428}}));
  const uint64_t change = 300777;
  const std::vector<TimedEvent> steady = {StartAt(0), VolumesAt(0, 255, 0, 0, 0)};
  std::vector<TimedEvent> faded = steady;
  faded.push_back(VolumesAt(change, 64, 0, 0, 0));
  const std::vector<double> a = RenderTimeline(steady, 500000, module), b = RenderTimeline(faded, 500000, module);
  std::remove(module.c_str());
  const size_t at = SampleAt(change);
  for (size_t n = 0; n < at; ++n) ASSERT_EQ(a[n], b[n]) << "sample " << n << " is before the change";
  int checked = 0;
  for (size_t n = at; n < a.size(); ++n) {
    if (std::abs(a[n]) < 1000) continue;
    const double k = double(n - at + 1) / RampSamples;
    const double expected = 255 - (255 - 64) * std::min(1.0, k);  // the volume heard at sample n
    ASSERT_NEAR(b[n] / a[n] * 255, expected, 0.6) << "sample " << n - at << " after the change";
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

struct ChangeCase {
  const char* name;
  std::array<uint8_t, 4> before, after;
  uint64_t micros;  // into the song
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class NoZipper : public ::testing::TestWithParam<ChangeCase> {};

// The render with the change less the same render without it: what the change
// adds above 8 kHz is at least 60 dB below the music in the 20 ms around it.
TEST_P(NoZipper, AChangeAddsNothingAbove8kHz) {
  const ChangeCase& c = GetParam();
  const std::vector<TimedEvent> same = {StartAt(0), VolumesAt(0, c.before[0], c.before[1], c.before[2], c.before[3])};
  std::vector<TimedEvent> changed = same;
  changed.push_back(VolumesAt(c.micros, c.after[0], c.after[1], c.after[2], c.after[3]));
  const uint64_t end = c.micros + 100000;
  const std::vector<double> a = RenderTimeline(same, end), b = RenderTimeline(changed, end);
  std::vector<double> diff(a.size());
  for (size_t i = 0; i < a.size(); ++i) diff[i] = b[i] - a[i];
  const size_t at = SampleAt(c.micros), window = Rate / 50;
  const double music = std::max(EnergyAbove(a, Rate, at, window, 8000).total, EnergyAbove(b, Rate, at, window, 8000).total);
  ASSERT_GT(music, window * 300.0 * 300.0) << "the music plays around the change";
  const BandEnergy change = EnergyAbove(diff, Rate, at, window, 8000);
  ASSERT_GT(change.total, window * 300.0 * 300.0) << "the change is heard";
  EXPECT_LE(DbPower(change.above / music), -60);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NoZipper,
    ::testing::Values(ChangeCase{"BassEntersInTheMenu", {255, 0, 0, 0}, {255, 0, 255, 0}, 4003210},
                      ChangeCase{"ChordsDropOut", {255, 255, 255, 0}, {255, 0, 255, 0}, 6500123},
                      ChangeCase{"DrumsCutAfterAReaction", {255, 255, 255, 255}, {255, 255, 255, 0}, 10571234},
                      ChangeCase{"Muted", {255, 255, 255, 0}, {0, 0, 0, 0}, 12345678},
                      ChangeCase{"Unmuted", {0, 0, 0, 0}, {255, 0, 255, 0}, 15000011}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MusicRamp, ASilencedSongKeepsItsPlaceAndReturnsExactly) {
  const std::vector<TimedEvent> playing = {StartAt(0), VolumesAt(0, 255, 0, 255, 0)};
  std::vector<TimedEvent> silenced = playing;
  silenced.push_back(VolumesAt(2000000, 0, 0, 0, 0));
  silenced.push_back(VolumesAt(5000321, 255, 0, 255, 0));
  const std::vector<double> a = RenderTimeline(playing, 7000000), b = RenderTimeline(silenced, 7000000);
  const size_t muted = SampleAt(2000000) + RampSamples, back = SampleAt(5000321);
  EXPECT_EQ(Peak(b, muted, back), 0) << "silent once the ramp is done";
  EXPECT_GT(Peak(a, muted, back), 1000);
  for (size_t n = back + RampSamples; n < a.size(); ++n) ASSERT_EQ(a[n], b[n]) << "sample " << n;
  // The silence rendered in pieces that each start quiet (here split by a
  // speaker event that changes nothing) is skipped whole, not sample by
  // sample: the song's place and its filter's history come out the same, so
  // its return is the same to the sample, ramp included.
  for (const uint64_t split : {uint64_t(2006000), uint64_t(2500000), uint64_t(4999000), uint64_t(5000300)}) {
    std::vector<TimedEvent> pieces = silenced;
    pieces.insert(pieces.begin() + 3, ToneAt(split, 0));
    EXPECT_EQ(RenderTimeline(pieces, 7000000), b) << "split at " << split;
  }
}
}  // namespace
