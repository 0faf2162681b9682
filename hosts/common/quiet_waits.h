// How long a host that pays by the wake (a browser: every wake is a task, a
// timer and the program's stack unwound and wound again) may sleep while the
// game is quiet. The pacer wakes the host at every display frame; when
// nothing has happened lately but the idle animation's few pixels (no key
// read, no larger change shown for a quarter second), a wait may go on over
// whole display frames, up to the third, as long as no frame is due to be
// shown before (a few tiles held back are due when IdlePresents lets them go)
// and no sound plays. (The sound's queue is refilled at every wake: waking
// every third frame, its rate control would keep it fuller by two frames, and
// a key's sound would come that much later: 25-30 ms more on average,
// measured in Chromium.) A key still wakes the host at once; the emulation
// then catches up in one go, as it does after any wait. The host passes its
// own real time in microseconds.
#pragma once
#include <cstdint>

#include "hosts/common/idle_presents.h"

class QuietWaits {
 public:
  static constexpr uint64_t FrameMicros = IdlePresents::FrameMicros;
  // As long as the idle pixels are held.
  static constexpr int MostFrames = IdlePresents::HeldFrames;
  // Quiet: this long since the last key read or a frame shown of more than
  // a few tiles, as long as every change is shown at once after a key.
  static constexpr uint64_t QuietAfterMicros = IdlePresents::AfterKeyMicros;
  static constexpr uint64_t NothingDue = ~uint64_t(0);

  // A key was read, or a frame shown that was more than a few tiles.
  void Busy(uint64_t hostMicros) {
    busy_ = hostMicros;
    busySeen_ = true;
  }

  // `wait`: the pacer's wait, which ends at a display frame. showAt: when
  // the next frame is due to be shown (NothingDue while nothing is drawn).
  uint64_t Wait(uint64_t wait, uint64_t hostMicros, uint64_t showAt, bool soundPlays) const {
    if (wait == 0 || soundPlays || (busySeen_ && hostMicros < busy_ + QuietAfterMicros)) return wait;
    uint64_t longer = wait;
    for (int k = 1; k < MostFrames && hostMicros + longer < showAt; ++k) longer += FrameMicros;
    return longer;
  }

 private:
  uint64_t busy_ = 0;
  bool busySeen_ = false;
};
