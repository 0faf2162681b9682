// Brings a mono stream to a rate a hair off its own, the ratio free to change
// between calls: the rendered sound to a sound device whose clock runs a
// little fast or slow. A windowed sinc of 24 taps, 512 phases interpolated;
// output sample k is the input at time k / ratio (for a steady ratio). Its
// zeros lie on whole samples, so at a ratio of exactly 1 the output is the
// input. It reads Lookahead() input samples ahead of the output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class DriftResampler {
 public:
  static constexpr int Taps = 24;  // a multiple of 4
  static constexpr int Phases = 512;

  DriftResampler();
  // Appends the output for n more input samples at `ratio` output samples
  // per input sample (within 0.5 .. 2).
  void Process(const int16_t* in, size_t n, double ratio, std::vector<int16_t>& out);
  // Appends what is still held back, as if silence followed.
  void Flush(double ratio, std::vector<int16_t>& out);
  // Input samples the output waits for.
  static constexpr int Lookahead() { return Taps / 2; }

 private:
  // Positions are counted in input samples in fixed point: whole samples
  // above FractionBits, the phase's row in the top PhaseBits of the fraction.
  static constexpr int FractionBits = 32, PhaseBits = 9;
  static constexpr uint64_t One = uint64_t(1) << FractionBits;
  static_assert(Phases == 1 << PhaseBits);

  float At(size_t c, size_t row, float between) const;

  std::vector<float> table_;  // (Phases + 1) rows of Taps
  std::vector<float> input_;  // the input from Taps / 2 before the next output on
  uint64_t position_ = uint64_t(Taps / 2) << FractionBits;  // of the next output, into input_
};
