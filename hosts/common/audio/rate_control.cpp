#include "hosts/common/audio/rate_control.h"

#include <algorithm>
#include <cmath>

namespace {
// A proportional-integral controller on the queue's error as a share of the
// target (its gains are RateSettings'). The fill is smoothed over longer than
// a device's bursts and a busy machine's late frames, which the target's
// margin absorbs: the controller follows only the slow drift, so the ratio
// moves by hundredths of a percent, not in jumps.
constexpr double LongestStep = 0.2;    // seconds: a longer pause between readings counts as this
}  // namespace

RateSettings ReadAtEveryQueuing(RateSettings settings) {
  // An error of 1,542 samples (35 ms) moves the pace by 1 %, and by 0.1 % of
  // it a second; the integral learns within 1,542 samples of the target.
  const double scale = settings.targetSamples / 1542;
  settings.readingsHold = true;
  settings.smoothingSeconds = 2;
  settings.proportional = 0.01 * scale;
  settings.integral = 0.001 * scale;
  settings.learnWithin = 1 / scale;
  return settings;
}

RateControl::RateControl(RateSettings settings) : settings_(settings), fill_(settings.targetSamples) {}

void RateControl::Restart(uint64_t micros) {
  started_ = true;
  lastMicros_ = micros;
  fill_ = settings_.targetSamples;
  holding_ = false;
}

void RateControl::Observe(double queuedSamples, uint64_t micros) {
  if (!started_) Restart(micros);
  const double dt = std::clamp(double(int64_t(micros - lastMicros_)) / 1e6, 0.0, LongestStep);
  lastMicros_ = micros;
  // A reading that holds until the next counts for the time after it; else
  // for the time since the last.
  const double reading = settings_.readingsHold && holding_ ? held_ : queuedSamples;
  held_ = queuedSamples;
  holding_ = true;
  fill_ += dt / (settings_.smoothingSeconds + dt) * (reading - fill_);
  const double error = (fill_ - settings_.targetSamples) / settings_.targetSamples;
  const double reach = settings_.maxSkew + settings_.maxLean;
  // The integral learns only while the correction is within reach (and the
  // fill within learnWithin of its target, where that is set): a burst of the
  // device (a stall, a sound server filling its own buffer) or the host's
  // catching up after a stall of its own is met by the proportional part
  // alone and is not taken for the device's pace.
  const double proportional = settings_.proportional;
  const bool near = settings_.learnWithin <= 0 || std::abs(error) < settings_.learnWithin;
  if (near && std::abs(integral_ - proportional * error) < reach)
    integral_ = std::clamp(integral_ - settings_.integral * error * dt, -reach, reach);
  const double pace = integral_ - proportional * error;
  skew_ = std::clamp(pace, -settings_.maxSkew, settings_.maxSkew);
  lean_ = std::clamp(pace - skew_, -settings_.maxLean, settings_.maxLean);
  lowestSkew_ = std::min(lowestSkew_, skew_);
  highestSkew_ = std::max(highestSkew_, skew_);
  widestLean_ = std::max(widestLean_, std::abs(lean_));
}
