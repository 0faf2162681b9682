// Small pieces of filter design shared by the sound renderer's filters: the
// Kaiser window, a windowed-sinc low-pass, and two-pole sections.
#pragma once

// Kaiser's beta for a stop band attenuation in dB.
double KaiserBeta(double attenuationDb);

// The ideal low-pass of cut-off `cutoff` (in cycles a sample) at time t
// (samples), windowed over [-halfWidth, halfWidth] by a Kaiser window of shape beta.
class WindowedSinc {
 public:
  WindowedSinc(double cutoff, double halfWidth, double beta);
  double operator()(double t) const;

 private:
  double cutoff_, halfWidth_, beta_, scale_;
};

// A two-pole section (transposed direct form II).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double s1 = 0, s2 = 0;

  double Step(double x) {
    const double y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
  // Nothing left of the past input that could still reach a 16-bit sample.
  bool Settled() const { return s1 < 1e-6 && s1 > -1e-6 && s2 < 1e-6 && s2 > -1e-6; }
  void Clear() { s1 = s2 = 0; }
};
// Butterworth sections (Q = 1/sqrt 2) by the bilinear transform.
Biquad ButterworthLowPass(double cornerHz, double sampleRate);
Biquad ButterworthHighPass(double cornerHz, double sampleRate);
