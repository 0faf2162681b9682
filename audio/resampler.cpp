#include "audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "audio/filter_design.h"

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
  taps_ = int(std::ceil(TapsAtUnity / scale / 4)) * 4;  // a multiple of 4
  phases_ = int(std::min<uint64_t>(outStep_, MaxPhases));
  rowPerStep_ = uint64_t(phases_) == outStep_;
  const double half = taps_ / 2.0;
  const WindowedSinc kernel(CutoffShare * scale, half, KaiserBeta(AttenuationDb));
  // Row p: the filter for an output that lies p / phases_ of an input sample
  // after input frame base_, over the frames base_ - taps_/2 + 1 .. base_ + taps_/2.
  table_.resize(size_t(phases_ + 1) * taps_);
  for (int p = 0; p <= phases_; ++p) {
    float* row = &table_[size_t(p) * taps_];
    double sum = 0;
    for (int j = 0; j < taps_; ++j) sum += row[j] = float(kernel(j - half + 1 - double(p) / phases_));
    for (int j = 0; j < taps_; ++j) row[j] = float(row[j] / sum);
  }
  history_.assign(size_t(2 * taps_), Frame{});
  mixed_.assign(size_t(2 * taps_), 0);
}

namespace {
float Weighted(const Frame& f, const Frame& w) { return w[0] * f[0] + w[1] * f[1] + w[2] * f[2] + w[3] * f[3]; }
}  // namespace

void Resampler::Push(const Frame& f) {
  DropRun();
  history_[size_t(head_)] = history_[size_t(head_ + taps_)] = f;
  mixed_[size_t(head_)] = mixed_[size_t(head_ + taps_)] = Weighted(f, weights_);
  if (++head_ == taps_) head_ = 0;
  ++read_;
}

void Resampler::SetWeights(const Frame& weights) {
  DropRun();
  weights_ = weights;
  for (size_t i = 0; i < history_.size(); ++i) mixed_[i] = Weighted(history_[i], weights_);
}

// The table row for the current output, and how far it lies towards the next
// row (0 whenever every phase has its own row).
const float* Resampler::Row(float& fraction) const {
  if (rowPerStep_) {
    fraction = 0;
    return &table_[size_t(num_) * size_t(taps_)];
  }
  const uint64_t at = num_ * uint64_t(phases_);
  fraction = float(at % outStep_) / float(outStep_);
  return &table_[size_t(at / outStep_) * size_t(taps_)];
}

// The frames base_ - taps_/2 + 1 .. base_ + taps_/2 are the last taps_ pushed.
Frame Resampler::Filter() const {
  const Frame* x = &history_[size_t(head_)];
  float f;
  const float* row = Row(f);
  const float* next = row + taps_;
  Frame acc{};
  for (int j = 0; j < taps_; ++j) {
    const float h = f == 0 ? row[j] : row[j] + (next[j] - row[j]) * f;
    for (int c = 0; c < 4; ++c) acc[size_t(c)] += h * x[j][size_t(c)];
  }
  return acc;
}

float Resampler::FilterMixed() const {
  const float* x = &mixed_[size_t(head_)];
  float f;
  const float* row = Row(f);
  if (f != 0) {
    const float* next = row + taps_;
    float acc = 0;
    for (int j = 0; j < taps_; ++j) acc += (row[j] + (next[j] - row[j]) * f) * x[j];
    return acc;
  }
  float acc[4] = {0, 0, 0, 0};  // four sums, so the loop runs in parallel
  for (int j = 0; j < taps_; j += 4)
    for (int k = 0; k < 4; ++k) acc[k] += row[j + k] * x[j + k];
  return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

// Only where every position has its row (no interpolation between rows).
void Resampler::FilterRun() {
  const float* rows[RunMost];
  int n = 0;
  for (uint64_t num = num_; n < RunMost && num < outStep_; num += inStep_) rows[n++] = &table_[size_t(num) * size_t(taps_)];
  switch (n) {
    case 4: SumRun<4>(rows); break;
    case 3: SumRun<3>(rows); break;
    case 2: SumRun<2>(rows); break;
    default: SumRun<1>(rows); break;
  }
  runAt_ = 0;
  runSize_ = n;
}

template <int N>
void Resampler::SumRun(const float* const* rows) {
  const float* x = &mixed_[size_t(head_)];
  const float *r0 = rows[0], *r1 = rows[N > 1 ? 1 : 0], *r2 = rows[N > 2 ? 2 : 0], *r3 = rows[N > 3 ? 3 : 0];
  float a0[4] = {0, 0, 0, 0}, a1[4] = {0, 0, 0, 0}, a2[4] = {0, 0, 0, 0}, a3[4] = {0, 0, 0, 0};
  for (int j = 0; j < taps_; j += 4)
    for (int k = 0; k < 4; ++k) {
      const float v = x[j + k];
      a0[k] += r0[j + k] * v;
      if (N > 1) a1[k] += r1[j + k] * v;
      if (N > 2) a2[k] += r2[j + k] * v;
      if (N > 3) a3[k] += r3[j + k] * v;
    }
  run_[0] = (a0[0] + a0[1]) + (a0[2] + a0[3]);
  if (N > 1) run_[1] = (a1[0] + a1[1]) + (a1[2] + a1[3]);
  if (N > 2) run_[2] = (a2[0] + a2[1]) + (a2[2] + a2[3]);
  if (N > 3) run_[3] = (a3[0] + a3[1]) + (a3[2] + a3[3]);
}

void Resampler::Step() {
  num_ += inStep_;
  if (inStep_ < outStep_) {  // up: at most one input frame further
    if (num_ >= outStep_) {
      num_ -= outStep_;
      ++base_;
    }
    return;
  }
  base_ += num_ / outStep_;
  num_ %= outStep_;
}
