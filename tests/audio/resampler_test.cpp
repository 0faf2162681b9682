// The music's own rate brought to the output rate: the images of a tone stay
// at least 80 dB below it.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/resampler.h"
#include "tools/dev/sound_analysis.h"

namespace {
struct ImageCase {
  double hz;
  int outRate;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.hz << " Hz to " << c.outRate << " Hz"; }

class ResamplerImages : public ::testing::TestWithParam<ImageCase> {};

// The images of a tone sampled at 14000 Hz start at 14000 - hz. The highest tone here, 6000 Hz,
// has its first at 8000 Hz, so measuring from 7700 Hz takes in the images and leaves out the tone.
TEST_P(ResamplerImages, EverythingFrom7700HzToNyquistIs80DbDown) {
  const ImageCase c = GetParam();
  constexpr int InRate = 14000;
  Resampler r(InRate, c.outRate);
  uint64_t m = 0;
  std::vector<double> out;
  for (int i = 0; i < c.outRate * 2; ++i) {
    // The resampler calls the lambda when it needs another input frame, so m counts input samples
    // and the sine keeps its pitch whatever the output rate.
    const Frame f = r.Next([&] {
      const float v = float(10000 * std::sin(2 * M_PI * c.hz * double(m++) / InRate));
      return Frame{v, 0, v / 2, 0};
    });
    out.push_back(f[0]);
    ASSERT_NEAR(f[2], f[0] / 2, 1e-2) << "the channels are filtered alike";
  }
  // The first quarter second is left out, so that the filter's start from silence does not count
  // in the levels.
  const size_t from = size_t(c.outRate) / 4;
  double power = 0;
  for (size_t i = from; i < out.size(); ++i) power += out[i] * out[i];
  // A sine of amplitude A has a mean square of A * A / 2, hence the factor 2 under the root.
  const double amplitude = std::sqrt(2 * power / double(out.size() - from));
  EXPECT_NEAR(DbAmplitude(amplitude / 10000), 0, 0.1) << "the pass band is flat";
  EXPECT_LE(BandLevelDb(out, c.outRate, from, 65536, 7700, c.outRate / 2.0), -80);
}

INSTANTIATE_TEST_SUITE_P(Tones, ResamplerImages,
                         ::testing::Values(ImageCase{440, 44100}, ImageCase{2500, 44100}, ImageCase{4999, 44100},
                                           ImageCase{6000, 44100}, ImageCase{6000, 48000}),
                         [](const auto& info) {
                           // The rate is part of the name because 6000 Hz occurs twice, and test
                           // names must be unique.
                           return std::to_string(int(info.param.hz)) + "HzTo" + std::to_string(info.param.outRate);
                         });

TEST(Resampler, OutputSampleNIsTheInputAtItsOwnTime) {
  // A slow ramp in, so the filter's output is the ramp's value at each output time.
  Resampler r(14000, 44100);
  double m = 0;
  for (int n = 0; n < 4000; ++n) {
    // Input sample m has the value m, so an output reads directly as a time in input samples:
    // output 441 must be 441 * 14000 / 44100 = 140. A shift of one input sample would be an error
    // of 1, a hundred times the tolerance.
    const Frame f = r.Next([&] { return Frame{float(m++), 0, 0, 0}; });
    if (n > 200) {
      ASSERT_NEAR(f[0], n * 14000.0 / 44100, 1e-2) << "output " << n;
    }
  }
}
}  // namespace
