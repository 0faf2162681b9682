#include "platform/resampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/filter_design.h"

namespace {
constexpr int TapsAtUnity = 56;          // input samples under the filter when not decimating
constexpr double CutoffShare = 0.4893;   // of the lower rate: 6,850 Hz for 14,000 Hz
constexpr double AttenuationDb = 90;
constexpr int MaxPhases = 2048;
}  // namespace

Resampler::Resampler(int inRate, int outRate) {
  const uint64_t g = std::gcd(uint64_t(inRate), uint64_t(outRate));
  inStep_ = uint64_t(inRate) / g;
  outStep_ = uint64_t(outRate) / g;
  const double scale = std::min(1.0, double(outRate) / inRate);  // narrower when decimating
  taps_ = int(std::ceil(TapsAtUnity / scale / 2)) * 2;
  phases_ = int(std::min<uint64_t>(outStep_, MaxPhases));
  const double cutoff = CutoffShare * scale, half = taps_ / 2.0, beta = KaiserBeta(AttenuationDb);
  // Row p: the filter for an output that lies p / phases_ of an input sample
  // after input frame base_, over the frames base_ - taps_/2 + 1 .. base_ + taps_/2.
  table_.resize(size_t(phases_ + 1) * taps_);
  for (int p = 0; p <= phases_; ++p) {
    float* row = &table_[size_t(p) * taps_];
    double sum = 0;
    for (int j = 0; j < taps_; ++j) sum += row[j] = float(WindowedSinc(j - half + 1 - double(p) / phases_, cutoff, half, beta));
    for (int j = 0; j < taps_; ++j) row[j] = float(row[j] / sum);
  }
  history_.assign(size_t(2 * taps_), Frame{});
}

void Resampler::Push(const Frame& f) {
  history_[size_t(head_)] = history_[size_t(head_ + taps_)] = f;
  head_ = (head_ + 1) % taps_;
  ++read_;
}

// The frames base_ - taps_/2 + 1 .. base_ + taps_/2 are the last taps_ pushed.
Frame Resampler::Filter() const {
  const Frame* x = &history_[size_t(head_)];
  const uint64_t at = num_ * uint64_t(phases_);
  const int p = int(at / outStep_);
  const float f = float(at % outStep_) / float(outStep_);  // 0 whenever every phase has its row
  const float* row = &table_[size_t(p) * taps_];
  Frame acc{};
  if (f == 0) {
    for (int j = 0; j < taps_; ++j)
      for (int c = 0; c < 4; ++c) acc[c] += row[j] * x[j][c];
    return acc;
  }
  const float* next = row + taps_;
  for (int j = 0; j < taps_; ++j) {
    const float h = row[j] + (next[j] - row[j]) * f;
    for (int c = 0; c < 4; ++c) acc[c] += h * x[j][c];
  }
  return acc;
}

void Resampler::Advance() {
  num_ += inStep_;
  base_ += num_ / outStep_;
  num_ %= outStep_;
}
