// The 5 ms linear ramps the sound moves by wherever it would otherwise jump:
// volume changes, the end of a run, a device's queue running dry or over.
#pragma once
#include <cstddef>
#include <cstdint>

// 5 ms: 220 samples at 44.1 kHz, 240 at 48 kHz.
inline int FadeSamples(int rate) { return rate / 200 > 0 ? rate / 200 : 1; }

// Sample i of n that falls to zero: the first is nearly whole, the last exactly 0.
inline double FadeOutGain(size_t i, size_t n) { return n <= 1 ? 0.0 : double(n - 1 - i) / double(n - 1); }

// Scales samples [0, n) down to zero along FadeOutGain.
inline void FadeOut(int16_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(double(s[i]) * FadeOutGain(i, n));
}
// Scales samples [0, n) up from zero, the mirror of FadeOut.
inline void FadeIn(int16_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(double(s[i]) * FadeOutGain(n - 1 - i, n));
}
