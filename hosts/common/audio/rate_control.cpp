#include "hosts/common/audio/rate_control.h"

#include <algorithm>
#include <cmath>

namespace {
// A proportional-integral controller on the queue's error as a share of the
// target. The fill is smoothed over half a second, longer than a device's
// bursts (a callback takes 512 samples at once) and a busy machine's late
// frames, which the target's margin absorbs: the controller follows only the
// slow drift, so the ratio moves by hundredths of a percent, not in jumps.
// The integral learns the device's pace within about ten seconds.
constexpr double SmoothingSeconds = 0.5;
constexpr double Proportional = 0.02;  // of the pace, for an error of the whole target
constexpr double Integral = 0.004;     // the same, per second
constexpr double LongestStep = 0.2;    // seconds: a longer pause between readings counts as this
}  // namespace

RateControl::RateControl(RateSettings settings) : settings_(settings), fill_(settings.targetSamples) {}

void RateControl::Restart(uint64_t micros) {
  started_ = true;
  lastMicros_ = micros;
  fill_ = settings_.targetSamples;
}

void RateControl::Observe(double queuedSamples, uint64_t micros) {
  if (!started_) Restart(micros);
  const double dt = std::clamp(double(int64_t(micros - lastMicros_)) / 1e6, 0.0, LongestStep);
  lastMicros_ = micros;
  fill_ += dt / (SmoothingSeconds + dt) * (queuedSamples - fill_);
  const double error = (fill_ - settings_.targetSamples) / settings_.targetSamples;
  const double reach = settings_.maxSkew + settings_.maxLean;
  // The integral learns only while the correction is within reach: a burst
  // of the device (a stall, a sound server filling its own buffer) is met by
  // the proportional part alone and is not taken for the device's pace.
  if (std::abs(integral_ - Proportional * error) < reach)
    integral_ = std::clamp(integral_ - Integral * error * dt, -reach, reach);
  const double pace = integral_ - Proportional * error;
  skew_ = std::clamp(pace, -settings_.maxSkew, settings_.maxSkew);
  lean_ = std::clamp(pace - skew_, -settings_.maxLean, settings_.maxLean);
  lowestSkew_ = std::min(lowestSkew_, skew_);
  highestSkew_ = std::max(highestSkew_, skew_);
  widestLean_ = std::max(widestLean_, std::abs(lean_));
}
