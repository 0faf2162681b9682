// The speaker as the renderer makes it heard: clean tones, the tune's level
// beside the music, and a mix that never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/filter_design.h"
#include "audio/speaker_voice.h"
#include "tests/audio/mixer_fixture.h"
#include "tools/dev/sound_analysis.h"

namespace {
constexpr int Rate = 44100;

struct ToneCase {
  uint16_t hz;
  uint64_t startMicros;  // not on a sample boundary
  int rate;
};
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.hz << " Hz at " << c.rate << " Hz"; }

class SpeakerTone : public ::testing::TestWithParam<ToneCase> {};

// Periods of 88.2 and 44.1 samples (and 96 at 48 kHz): a square wave sampled
// plainly folds its harmonics back between the true ones.
TEST_P(SpeakerTone, HasNothingButItsHarmonicsAboveMinus60Db) {
  const ToneCase c = GetParam();
  const std::vector<double> s = RenderTimeline({ToneAt(c.startMicros, c.hz)}, c.startMicros + 1800000, "", c.rate);
  const size_t from = size_t(c.rate) / 5;  // past the cone's settling
  const ToneComponents t = AnalyzeTone(s, c.rate, from, 65536, c.hz);
  EXPECT_GT(t.fundamental, 1000);
  EXPECT_LE(t.worstOtherDb, -60) << "strongest other component at " << t.worstOtherHz << " Hz";
  // And the tone is the speaker's: its fundamental the strongest component.
  EXPECT_GE(BandLevelDb(s, c.rate, from, 65536, c.hz - 2, c.hz + 2), -0.01);
}

INSTANTIATE_TEST_SUITE_P(Tones, SpeakerTone,
                         ::testing::Values(ToneCase{500, 12345, 44100}, ToneCase{1000, 7, 44100},
                                           ToneCase{700, 333, 48000}),
                         [](const auto& info) {
                           return std::to_string(info.param.hz) + "HzAt" + std::to_string(info.param.rate);
                         });

// The step's table as its definition says, every integration point of the
// kernel evaluated in order (the voice reads half of them backwards): the same
// floats, bit for bit, or every edge the speaker makes would change.
TEST(SpeakerSound, TheStepTableIsTheIntegralOfTheWholeKernel) {
  constexpr int Half = SpeakerVoice::StepDelaySamples, Phases = 256, Fine = 4;
  const WindowedSinc kernel(0.44, Half, KaiserBeta(100));
  const int points = 2 * Half * Phases;
  const double dt = 1.0 / (Phases * Fine);
  std::vector<double> integral(size_t(points) + 1, 0);
  double sum = 0, prev = kernel(-Half);
  for (int i = 1; i <= points * Fine; ++i) {
    const double h = kernel(-Half + i * dt);
    sum += (prev + h) * dt / 2;
    prev = h;
    if (i % Fine == 0) integral[size_t(i / Fine)] = sum;
  }
  std::vector<float> expected(size_t(points) + 2, 1);
  for (int i = 0; i <= points; ++i) expected[size_t(i)] = float(integral[size_t(i)] / sum);

  const std::vector<float>& table = SpeakerStepTable();
  ASSERT_EQ(table.size(), expected.size());
  EXPECT_EQ(std::memcmp(table.data(), expected.data(), table.size() * sizeof(float)), 0);
  EXPECT_EQ(table.front(), 0.0f);
  EXPECT_EQ(table[size_t(points) / 2], 0.5f) << "the step's middle at its moment";
}

TEST(SpeakerSound, QuietOnlyOnceTheToneHasDiedAway) {
  SoundMixer mixer(Rate);
  std::vector<int16_t> out;
  EXPECT_TRUE(mixer.Quiet());
  mixer.RenderTo(100, out);
  mixer.Speaker(100 * 1000000 / Rate, 700);
  EXPECT_FALSE(mixer.Quiet());
  mixer.RenderTo(Rate / 10, out);
  mixer.Speaker(uint64_t(Rate / 10) * 1000000 / Rate, 0);
  size_t quietAt = 0;
  for (size_t n = Rate / 10; n < size_t(Rate) / 2 && !quietAt; ++n) {
    mixer.RenderTo(n + 1, out);
    if (mixer.Quiet()) quietAt = n + 1;
  }
  ASSERT_GT(quietAt, 0u) << "the tail never ends";
  EXPECT_LT(quietAt - Rate / 10, size_t(Rate) / 20) << "within 50 ms";
  EXPECT_NE(*std::max_element(out.begin() + Rate / 10, out.begin() + Rate / 10 + 30), 0) << "a tail, not a cut";
  mixer.RenderTo(Rate, out);
  EXPECT_TRUE(std::all_of(out.begin() + long(quietAt), out.end(), [](int16_t v) { return v == 0; }));
}

// The tune alone against the game's music alone (channels 1 to 3), with the
// same K-weighted measure: within 2 LU.
TEST(SpeakerSound, TheTuneSitsWithinTwoLuOfTheGamesMusic) {
  const std::vector<double> tune = RenderTimeline(AnswerTune(0), 603000, "");
  const std::vector<double> music =
      RenderTimeline({StartAt(0), VolumesAt(0, 255, 255, 255, 0)}, 92000000);
  const double tuneLufs = IntegratedLoudness(tune, Rate, 0, tune.size());
  const double musicLufs = IntegratedLoudness(music, Rate, 0, music.size());
  EXPECT_NEAR(tuneLufs, musicLufs, 2) << "tune " << tuneLufs << " LUFS, music " << musicLufs << " LUFS";
}

// All four channels at full volume over the whole song, with the tune put on
// at its loudest moment: no sample reaches full scale.
TEST(SpeakerSound, TheLoudestMixWithTheTuneOnTopDoesNotClip) {
  const uint64_t song = 92000000;
  const std::vector<double> music = RenderTimeline({StartAt(0), VolumesAt(0, 255, 255, 255, 255)}, song);
  const size_t loudest = size_t(std::max_element(music.begin(), music.end(),
                                                 [](double a, double b) { return std::abs(a) < std::abs(b); }) -
                                music.begin());
  const uint64_t tuneAt = loudest > 30000 ? uint64_t(loudest - 30000) * 1000000 / Rate : 0;
  std::vector<TimedEvent> events = {StartAt(0), VolumesAt(0, 255, 255, 255, 255)};
  for (const TimedEvent& e : AnswerTune(tuneAt)) events.push_back(e);
  const std::vector<double> mix = RenderTimeline(events, tuneAt + 700000);
  const std::vector<double> tune = RenderTimeline(AnswerTune(0), 700000, "");
  EXPECT_LT(Peak(mix, 0, mix.size()), 32767);
  EXPECT_LT(Peak(music, 0, music.size()) + Peak(tune, 0, tune.size()), 32767) << "even where both peak together";
}
}  // namespace
