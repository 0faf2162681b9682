#include "hosts/common/audio/drift_resampler.h"

#include <algorithm>
#include <cmath>

#include "audio/filter_design.h"
#include "audio/sample_round.h"

namespace {
constexpr double AttenuationDb = 80;
}

DriftResampler::DriftResampler() : input_(size_t(Taps / 2), 0.0f) {
  const double half = Taps / 2.0;
  const WindowedSinc kernel(0.5, half, KaiserBeta(AttenuationDb));
  // Row p: the filter for an output p / Phases of a sample after input
  // sample c, over the samples c - Taps/2 + 1 .. c + Taps/2.
  table_.resize(size_t(Phases + 1) * Taps);
  for (int p = 0; p <= Phases; ++p) {
    float* row = &table_[size_t(p) * Taps];
    double sum = 0;
    for (int j = 0; j < Taps; ++j) sum += row[j] = float(kernel(j - half + 1 - double(p) / Phases));
    for (int j = 0; j < Taps; ++j) row[j] = float(row[j] / sum);
  }
}

// The two neighbouring rows each summed against the input (four sums at a
// time, so the loop runs in parallel), then the interpolation between them.
float DriftResampler::At(double position) const {
  const size_t c = size_t(position);
  const double phase = (position - double(c)) * Phases;
  const size_t p = size_t(phase);
  const float f = float(phase - double(p));
  const float* row = &table_[p * Taps];
  const float* next = row + Taps;
  const float* x = &input_[c + 1 - Taps / 2];
  float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
  if (f == 0) {
    for (int j = 0; j < Taps; j += 4)
      for (int k = 0; k < 4; ++k) a[k] += row[j + k] * x[j + k];
    return (a[0] + a[1]) + (a[2] + a[3]);
  }
  for (int j = 0; j < Taps; j += 4)
    for (int k = 0; k < 4; ++k) {
      a[k] += row[j + k] * x[j + k];
      b[k] += next[j + k] * x[j + k];
    }
  const float here = (a[0] + a[1]) + (a[2] + a[3]), there = (b[0] + b[1]) + (b[2] + b[3]);
  return here + (there - here) * f;
}

void DriftResampler::Process(const int16_t* in, size_t n, double ratio, std::vector<int16_t>& out) {
  input_.insert(input_.end(), in, in + n);
  const double step = 1 / ratio;
  while (size_t(position_) + Taps / 2 < input_.size()) {
    out.push_back(RoundToSample(At(position_)));
    position_ += step;
  }
  // Keep what the next output reads.
  const size_t drop = std::min(input_.size(), size_t(position_) + 1 - Taps / 2);
  input_.erase(input_.begin(), input_.begin() + ptrdiff_t(drop));
  position_ -= double(drop);
}

void DriftResampler::Flush(double ratio, std::vector<int16_t>& out) {
  const std::vector<int16_t> silence(size_t(Taps / 2), 0);
  Process(silence.data(), silence.size(), ratio, out);
}
