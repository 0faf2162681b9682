// Keeps the emulated clock in step with real time for a host that shows the
// game to a person. The emulation runs in short slices just behind real time:
// at the end of each slice the host asks how long to wait, and waits for that
// long or for the next event, whichever comes first. Unless a key has just
// come, a wait lasts to the end of the emulated display frame, so a program
// that does nothing but poll costs one wait a frame. A frame with changes is
// presented at most once per display frame. The pacer reads no clock itself:
// the host passes its own real time in microseconds, so it can be tested.
#pragma once
#include <cstdint>

#include "pc/vga.h"

class RealTimePacer {
 public:
  static constexpr uint64_t SliceMicros = 2000;
  static constexpr uint64_t FrameMicros = RetracePeriodMicros;
  // Further behind real time than this (a slow machine, a stopped process)
  // the clock is not rushed to catch up: the lag is given up.
  static constexpr uint64_t MaxLagMicros = 100000;

  // Real time now is emulated time 0.
  void Start(uint64_t hostMicros);
  // Real time on the emulated clock's scale: since Start, less the lags given
  // up on and the drift the host corrected.
  uint64_t Real(uint64_t hostMicros) const;

  // Cheap enough for every tick of the clock: the emulation finished a slice.
  bool SliceEnded(uint64_t emulated) const { return emulated >= sliceEnd_; }
  // At the end of a slice: sets the next one and gives up a lag too long.
  void EndSlice(uint64_t emulated, uint64_t hostMicros);

  // How long to wait before the emulation goes on (0: at once). keyCame: a
  // key came in this wait, which the program should see as soon as real time
  // has reached the emulation.
  uint64_t WaitMicros(uint64_t emulated, uint64_t hostMicros, bool keyCame) const;

  // Presenting: a frame with changes may be shown once per display frame,
  // once the emulation has caught up with real time to within a slice.
  bool MayPresent(uint64_t emulated, uint64_t hostMicros) const;
  void Presented(uint64_t hostMicros);

  // Moves real time on the emulated scale (positive: the emulation is let
  // run later), e.g. to follow a sound card's clock.
  void Shift(int64_t micros) { offset_ += micros; }

  // Once a display frame of real time, the emulated clock is let run `share`
  // faster than real time (negative: slower) since the last look: the part
  // of a sound device's pace that resampling alone does not follow
  // (RateControl::ClockLean).
  void Lean(double share, uint64_t real) {
    if (leaning_ && real < leanFrom_ + FrameMicros) return;
    int64_t whole = 0;
    if (leaning_) {
      leanCarry_ += share * double(real - leanFrom_);
      whole = int64_t(leanCarry_);
      leanCarry_ -= double(whole);
      Shift(-whole);
    }
    leaning_ = true;
    leanFrom_ = uint64_t(int64_t(real) + whole);  // real time on the scale just moved
  }

 private:
  static uint64_t NextFrame(uint64_t t) { return (t / FrameMicros + 1) * FrameMicros; }

  uint64_t start_ = 0;
  int64_t offset_ = 0;
  uint64_t sliceEnd_ = SliceMicros;
  uint64_t presentedFrame_ = ~uint64_t(0);  // the display frame of the last present
  bool leaning_ = false;
  uint64_t leanFrom_ = 0;                   // real time of the last lean
  double leanCarry_ = 0;                    // microseconds not yet shifted
};
