// Keeps a sound device's queue near its target fill when the device's clock
// is not ours (a USB headset, HDMI, Bluetooth, the browser's AudioContext):
// the emulation keeps its own clock and the host resamples what the renderer
// gives by Ratio() (output samples per rendered sample). The ratio moves
// within +-MaxSkew, slowly enough not to be heard. A device further off than
// that is met by ClockLean(): the share the pacer lets the emulated clock run
// faster (positive) or slower than real time, up to +-MaxLean, so the queue
// holds without a gap or a cut while the device is within MaxSkew + MaxLean
// of nominal. Beyond that the queue itself runs dry or over, and the sound
// queue fades there (SoundQueue).
//
// The controller reads no clock and no device: the host gives it the queue's
// fill and the time of the reading, on any clock that moves with real time
// (the window: the performance counter; the page: the AudioContext's
// currentTime, with the fill the worklet reported).
#pragma once
#include <cstdint>

struct RateSettings {
  double maxSkew = 0.005;   // the ratio's bound: 1 +- maxSkew
  double maxLean = 0.01;    // the clock's bound beyond it
  double targetSamples = 2646;  // the queue's wanted fill (60 ms at 44,100 Hz)
  // Each reading stands until the next: a fill that moves only when the host
  // queues and smoothly between, read at every queuing, however many a frame.
  // Else a reading stands for the time since the last, as of a device that
  // takes on its own.
  bool readingsHold = false;
  // The fill is smoothed over this; the pace moves by `proportional` for an
  // error of the whole target, and by `integral` of it a second. As they
  // stand the integral learns a device's pace within about ten seconds, a
  // callback's 512 samples at once and a late frame smoothed away.
  double smoothingSeconds = 0.5;
  double proportional = 0.02;
  double integral = 0.004;
  // The integral learns only while the fill is within this share of its
  // target (0: whatever the error, while the correction is within reach).
  double learnWithin = 0;
};

// For a fill read at every queuing (the window's stream to a sound server:
// its queue and what the server has not yet played). Such a fill moves with
// the emulated clock's place within a display frame, which the game's loop
// shifts by up to a frame for seconds at a time: smoothed longer and
// followed more gently, the ratio stays within about a tenth of a percent of
// a steady device, and a device 1 % off is still learnt within a minute, the
// clock's lean holding the queue meanwhile.
RateSettings ReadAtEveryQueuing(RateSettings settings);

class RateControl {
 public:
  explicit RateControl(RateSettings settings = {});
  const RateSettings& Settings() const { return settings_; }

  // The queue held `queuedSamples` (output samples not yet played) at time
  // micros. Readings may come at any pace; a few a second suffice, one a
  // display frame is usual.
  void Observe(double queuedSamples, uint64_t micros);
  // The device rested or was refilled to its target: the queue starts again
  // at its target; what was learnt of the device's pace is kept.
  void Restart(uint64_t micros);

  double Ratio() const { return 1 + skew_; }
  double ClockLean() const { return lean_; }
  // The device's pace relative to nominal, as the controller has learnt it
  // (0.01: it takes 1 % more samples a second than nominal).
  double DevicePace() const { return integral_; }
  // The smoothed fill the controller works from.
  double SmoothedFill() const { return fill_; }
  // The extremes reached so far, for the hosts' reports.
  double LowestRatio() const { return 1 + lowestSkew_; }
  double HighestRatio() const { return 1 + highestSkew_; }
  double WidestLean() const { return widestLean_; }

 private:
  RateSettings settings_;
  bool started_ = false;
  uint64_t lastMicros_ = 0;
  double fill_ = 0;        // queue fill, smoothed over the device's bursts
  double held_ = 0;        // the last reading, while readings hold
  bool holding_ = false;
  double integral_ = 0;    // the device's pace learnt so far
  double skew_ = 0, lean_ = 0;
  double lowestSkew_ = 0, highestSkew_ = 0, widestLean_ = 0;
};
