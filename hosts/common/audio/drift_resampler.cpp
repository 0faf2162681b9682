#include "hosts/common/audio/drift_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/filter_design.h"

namespace {
constexpr double AttenuationDb = 80;

// The nearest 16-bit sample, clipped (halves to even: this stream is for the
// device alone). Adding 1.5 * 2^23 leaves the rounded whole number in the
// low bits of the float, with no conversion that checks its range.
inline int16_t ToSample(float v) {
  v = std::min(32767.0f, std::max(-32768.0f, v));
  const float shifted = v + 12582912.0f;
  uint32_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);  // (the page's library has no std::bit_cast)
  return int16_t(int32_t(bits & 0x7fffff) - 0x400000);
}
}  // namespace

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

// Two neighbouring rows each summed against the input (four sums at a time,
// so the loop runs in parallel), then the interpolation `between` them.
inline float DriftResampler::At(size_t c, size_t p, float between) const {
  const float* row = &table_[p * Taps];
  const float* next = row + Taps;
  const float* x = &input_[c + 1 - Taps / 2];
  float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
  for (int j = 0; j < Taps; j += 4)
    for (int k = 0; k < 4; ++k) {
      a[k] += row[j + k] * x[j + k];
      b[k] += next[j + k] * x[j + k];
    }
  const float here = (a[0] + a[1]) + (a[2] + a[3]), there = (b[0] + b[1]) + (b[2] + b[3]);
  return here + (there - here) * between;
}

// The outputs are written straight into `out`, grown once by as many as can
// come, and the position steps in whole numbers.
void DriftResampler::Process(const int16_t* in, size_t n, double ratio, std::vector<int16_t>& out) {
  input_.insert(input_.end(), in, in + n);
  const uint64_t step = uint64_t(std::llround(double(One) / ratio));
  const uint64_t size = input_.size();
  constexpr uint64_t RowBits = FractionBits - PhaseBits;
  constexpr float PerRow = 1.0f / float(uint64_t(1) << RowBits);
  const size_t first = out.size();
  out.resize(first + size_t(double(n) * ratio) + 4);
  int16_t* o = out.data() + first;
  int16_t* const end = out.data() + out.size();
  uint64_t pos = position_;
  for (uint64_t c; (c = pos >> FractionBits) + Taps / 2 < size && o < end; pos += step) {
    const size_t row = size_t(pos >> RowBits) & (Phases - 1);
    const float between = float(pos & ((uint64_t(1) << RowBits) - 1)) * PerRow;
    *o++ = ToSample(At(size_t(c), row, between));
  }
  out.resize(size_t(o - out.data()));
  // Keep what the next output reads.
  const uint64_t drop = std::min(size, (pos >> FractionBits) + 1 - Taps / 2);
  input_.erase(input_.begin(), input_.begin() + ptrdiff_t(drop));
  position_ = pos - (drop << FractionBits);
}

void DriftResampler::Flush(double ratio, std::vector<int16_t>& out) {
  const std::vector<int16_t> silence(size_t(Taps / 2), 0);
  Process(silence.data(), silence.size(), ratio, out);
}
