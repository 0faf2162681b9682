// The speaker and the music for the page's audio: the project's renderer,
// run up to the emulated clock once a wake (just before the host waits) and
// handed to the page, which plays it through an AudioWorklet (or scheduled
// buffers where there is none).
//
// The AudioContext's clock is not the page's: the same rate control as the
// window's resamples the sound by a ratio near 1 and leans the emulated clock
// by the rest, so the worklet neither runs dry nor runs over. What it holds
// steady is the sound's delay: the page's queue read against the
// AudioContext's own time, plus the real time the emulation has run through
// but not yet rendered (the length of the wait just ended). That is how late
// a key's sound plays, whether the host wakes at every display frame or at
// every second one; only the queue's emptiest point, just before a wake,
// moves with the waits.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/renderer.h"
#include "hosts/common/audio/drift_resampler.h"
#include "hosts/common/audio/rate_control.h"
#include "hosts/common/audio/volume_setting.h"

class WebAudio {
 public:
  static constexpr int Rate = 44100;
  // The delay held: 80 ms. Between waits of two display frames that leaves
  // 47 ms queued at the emptiest (63 ms at every frame), enough for a busy
  // browser's late wake: at 68 ms (35 ms at the emptiest) Firefox ran dry
  // once in a whole test run, with its device 1 % fast. A key's sound plays
  // about 6 ms later than with the queue once held at 60 ms at every frame
  // (measured in Chromium at 68 ms: keydown to the sound leaving the
  // worklet, a median of 58 ms against 64; the delay adds one for one).
  static constexpr int TargetSamples = Rate * 80 / 1000;

  // Starts the renderer (a run without sound has none, so the sound's event
  // logs keep nothing) at the listener's levels; settings bound the rate
  // control (a ratio bound of 0 keeps every sample as rendered).
  void Open(RateSettings settings);
  // The listener's levels (the page's sliders): from the start when set
  // before Open, else followed over 5 ms.
  void SetLevels(Volume levels);
  // Renders up to emulated time nowMicros, resampled by the rate control's
  // ratio, and hands the samples to the page; realMicros: real time on the
  // emulated clock's scale (the pacer's), for the delay.
  void Produce(uint64_t nowMicros, uint64_t realMicros);
  // The emulated time rendered up to.
  uint64_t RenderedMicros() const { return renderedMicros_; }
  // The page's audio runs and reports its queue (as of the last Produce).
  bool Playing() const { return playing_; }
  // The end: the sound up to endMicros and 5 ms more falling to zero; the
  // page plays out what it has queued.
  void Finish(uint64_t endMicros);
  // Whether what is rendered up to emulated time micros is all silence.
  bool SilentUntil(uint64_t micros) const {
    return !renderer_ || (renderer_->Quiet() && renderer_->NextSoundMicros() > micros);
  }
  // How much faster than real time the emulated clock should run to keep
  // the page's queue at its target; 0 while no audio plays.
  double ClockLean() const { return playing_ ? rate_->ClockLean() : 0; }

 private:
  void Follow(uint64_t realMicros);
  void Hand(const std::vector<int16_t>& rendered, bool last);

  std::unique_ptr<AudioRenderer> renderer_;
  std::unique_ptr<RateControl> rate_;
  DriftResampler drift_;
  std::vector<int16_t> rendered_, resampled_;
  std::vector<float> floats_;        // as the page's audio takes them
  Volume levels_;
  bool playing_ = false;             // the page's audio runs and reports its queue
  uint64_t nextReport_ = 0;          // audio time of the next figures shown on the page
  uint64_t renderedMicros_ = 0;      // emulated time rendered up to
};
