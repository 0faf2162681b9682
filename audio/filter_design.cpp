/*
 * Turns corner frequencies, attenuations and window shapes into the numbers a filter runs on; no
 * audio samples pass through here. WindowedSinc works out its window's scale once, then answers
 * for any time t, and both Butterworth entry points share one helper.
 */
#include "audio/filter_design.h"

#include <cmath>

namespace {
// The modified Bessel function of the first kind, order 0, by its series.
double BesselI0(double x) {
  double sum = 1, term = 1;
  const double q = x * x / 4;
  // Each term comes from the one before, so no factorial is formed; the loop ends once a term is
  // too small to change a double.
  for (int k = 1; k < 60 && term > sum * 1e-17; ++k) {
    term *= q / (double(k) * k);
    sum += term;
  }
  return sum;
}

Biquad Butterworth(double cornerHz, double sampleRate, bool highPass) {
  const double w = 2 * M_PI * cornerHz / sampleRate;
  const double alpha = std::sin(w) / (2 * M_SQRT1_2);
  const double c = std::cos(w), a0 = 1 + alpha;
  Biquad f;
  // Gives the low-pass a gain of exactly 1 at 0 Hz: b0 + b1 + b2 and 1 + a1 + a2 both come to 2 *
  // (1 - c) / a0.
  const double edge = highPass ? (1 + c) / 2 : (1 - c) / 2;
  f.b0 = edge / a0;
  f.b1 = (highPass ? -2 * edge : 2 * edge) / a0;
  f.b2 = edge / a0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}
}  // namespace

double KaiserBeta(double attenuationDb) {
  if (attenuationDb > 50) return 0.1102 * (attenuationDb - 8.7);
  if (attenuationDb >= 21) return 0.5842 * std::pow(attenuationDb - 21, 0.4) + 0.07886 * (attenuationDb - 21);
  return 0;
}

WindowedSinc::WindowedSinc(double cutoff, double halfWidth, double beta)
    : cutoff_(cutoff), halfWidth_(halfWidth), beta_(beta), scale_(1 / BesselI0(beta)) {}

double WindowedSinc::operator()(double t) const {
  const double x = t / halfWidth_;
  // Past the window's edge the square root below would get a negative argument.
  if (x < -1 || x > 1) return 0;
  const double arg = 2 * M_PI * cutoff_ * t;
  const double sinc = t == 0 ? 1 : std::sin(arg) / arg;
  return 2 * cutoff_ * sinc * BesselI0(beta_ * std::sqrt(1 - x * x)) * scale_;
}

Biquad ButterworthLowPass(double cornerHz, double sampleRate) { return Butterworth(cornerHz, sampleRate, false); }
Biquad ButterworthHighPass(double cornerHz, double sampleRate) { return Butterworth(cornerHz, sampleRate, true); }
