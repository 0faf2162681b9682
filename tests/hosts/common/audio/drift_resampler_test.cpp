// The resampler that follows a device's clock: exact at a ratio of 1, the
// right pitch at a ratio off it, and no step when the ratio moves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hosts/common/audio/drift_resampler.h"

namespace {
std::vector<int16_t> Sine(double hz, size_t n, double amplitude = 20000) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 44100)));
  return s;
}

// Rising zero crossings of s from `from` on, at their interpolated places.
std::vector<double> Crossings(const std::vector<int16_t>& s, size_t from) {
  std::vector<double> at;
  for (size_t i = from + 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) at.push_back(double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]));
  return at;
}

// The output fed in pieces of uneven length, as the host's frames are.
std::vector<int16_t> Resample(const std::vector<int16_t>& in, double ratio) {
  DriftResampler r;
  std::vector<int16_t> out;
  for (size_t at = 0, piece = 1; at < in.size(); at += piece, piece = piece * 7 % 997 + 1)
    r.Process(in.data() + at, std::min(piece, in.size() - at), ratio, out);
  r.Flush(ratio, out);
  return out;
}

TEST(DriftResampler, AtARatioOfOneTheOutputIsTheInput) {
  const std::vector<int16_t> in = Sine(1234.5, 20000);
  const std::vector<int16_t> out = Resample(in, 1.0);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out, in);
}

TEST(DriftResampler, ARatioOffOneChangesTheCountAndThePitchByItAndKeepsTheLevel) {
  for (double ratio : {0.995, 1.003, 1.005}) {
    SCOPED_TRACE(ratio);
    const std::vector<int16_t> in = Sine(1000, 441000);
    const std::vector<int16_t> out = Resample(in, ratio);
    EXPECT_NEAR(double(out.size()), double(in.size()) * ratio, 2);
    const std::vector<double> c = Crossings(out, 1000);
    ASSERT_GT(c.size(), 100u);
    const double period = (c.back() - c.front()) / double(c.size() - 1);
    EXPECT_NEAR(period, 44.1 * ratio, 44.1 * 1e-5) << "the period in output samples";
    int16_t peak = 0;
    for (size_t i = 1000; i + 1000 < out.size(); ++i) peak = std::max<int16_t>(peak, out[i]);
    EXPECT_NEAR(peak, 20000, 40);
  }
}

// The output against the sine it should be (the input's tone at ratio times its
// period, amplitude and phase fitted): what is left is the resampler's error
// and the two roundings to 16 bits. Tones from the music's range up to well
// above it stay at the 16-bit floor (about 86-89 dB here), neither louder nor softer.
TEST(DriftResampler, TonesOffOneStayAtTheSixteenBitFloor) {
  for (double ratio : {0.995, 1.003, 1.005})
    for (double hz : {1000.0, 6000.0, 12000.0}) {
      SCOPED_TRACE(testing::Message() << ratio << " " << hz << " Hz");
      const std::vector<int16_t> out = Resample(Sine(hz, 44100, 16000), ratio);
      const double w = 2 * M_PI * hz / ratio / 44100;
      double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
      for (size_t k = 1000; k + 1000 < out.size(); ++k) {
        const double s = std::sin(w * double(k)), c = std::cos(w * double(k));
        ss += s * s, sc += s * c, cc += c * c, ys += out[k] * s, yc += out[k] * c;
      }
      const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
      double error = 0, power = 0;
      for (size_t k = 1000; k + 1000 < out.size(); ++k) {
        const double fit = a * std::sin(w * double(k)) + b * std::cos(w * double(k));
        error += (out[k] - fit) * (out[k] - fit);
        power += fit * fit;
      }
      EXPECT_NEAR(std::hypot(a, b), 16000, 16) << "the level within 0.01 dB";
      EXPECT_GT(10 * std::log10(power / error), 84.0) << "signal to error, dB";
    }
}

TEST(DriftResampler, AMovingRatioLeavesNoStepAndTrueHighTones) {
  // 6 kHz, near the top of the music: a step between samples is at most that of the tone.
  const std::vector<int16_t> in = Sine(6000, 88200, 16000);
  DriftResampler r;
  std::vector<int16_t> out;
  for (size_t at = 0, k = 0; at < in.size(); at += 630, ++k)
    r.Process(in.data() + at, std::min<size_t>(630, in.size() - at), 1 + 0.005 * std::sin(double(k)), out);
  const double most = 16000 * 2 * std::sin(M_PI * 6000 / 44100) * 1.01;
  for (size_t i = 100; i < out.size(); ++i) ASSERT_LE(std::abs(out[i] - out[i - 1]), most) << i;
  int16_t peak = 0;
  for (size_t i = 100; i < out.size(); ++i) peak = std::max<int16_t>(peak, out[i]);
  EXPECT_NEAR(peak, 16000, 160) << "within 1 %";
}
}  // namespace
