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
