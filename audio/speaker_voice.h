// The PC speaker as a listener hears it. The square wave is built from its
// edges, each a band-limited step placed at its exact moment (so nothing above
// the output's Nyquist frequency folds back into the audible band), and then
// passes a fixed model of the small cone in its case: a high-pass at
// ConeLowHz and a low-pass at ConeHighHz, both two-pole Butterworth.
//
// A band-limited step rises symmetrically around its moment, so the speaker is
// heard StepDelaySamples later than its events (0.73 ms at 44.1 kHz, about
// the time sound takes from the cone to an ear 25 cm away).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "audio/filter_design.h"

class SpeakerVoice {
 public:
  static constexpr double ConeLowHz = 150;
  static constexpr double ConeHighHz = 5000;
  static constexpr int StepDelaySamples = 32;  // half the step's width
  // The square wave's swing before the cone: ± Level.
  static constexpr double Level = 3400;

  explicit SpeakerVoice(int sampleRate);
  // The speaker turns to hz (0: off) at time t, in output samples, with t in
  // (n - 1, n] for the sample n that Next() renders next.
  void Set(double t, uint16_t hz);
  // The next output sample.
  double Next();
  // Off, every step played out and the cone at rest: Next() gives exact zeros.
  bool Quiet() const { return !on_ && idle_; }
  // Moves on by count samples while Quiet().
  void SkipQuiet(uint64_t count) { n_ += count; }

 private:
  static constexpr int Ring = 128;  // more than a step's width
  void EdgesBefore(double t, bool includeT);
  void Step(double t, double height);

  double rate_;
  uint64_t n_ = 0;             // the sample Next() renders next
  bool on_ = false, high_ = false;
  double half_ = 0;            // half a period, in samples
  double nextEdge_ = 0;        // time of the next edge while on
  double level_ = 0;           // the unfiltered wave as of sample n_
  uint64_t busyUntil_ = 0;     // the rings hold nothing at or after this sample
  bool idle_ = true;           // cone at rest and the rings empty
  std::array<double, Ring> residual_{}, levelChange_{};
  Biquad lowPass_, highPass_;
};

// The band-limited unit step the edges are made of: from 0 at StepDelaySamples
// before its moment to 1 as many after, 256 points a sample (and a guard of 1).
// Built once, at the first edge any voice makes.
const std::vector<float>& SpeakerStepTable();
