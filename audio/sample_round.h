// A mixed value brought to a 16-bit sample: clipped, then rounded to the
// nearest whole number, halves away from zero (as std::lround rounds), without
// a call into the maths library for every sample.
#pragma once
#include <algorithm>
#include <cstdint>

inline int16_t RoundToSample(double v) {
  v = std::clamp(v, -32768.0, 32767.0);
  const int whole = int(v);             // towards zero
  const double rest = v - double(whole);  // exact: both lie within the same power of two
  return int16_t(whole + int(rest >= 0.5) - int(rest <= -0.5));  // no branch to mispredict
}
