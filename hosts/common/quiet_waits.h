// How long a host that pays by the wake (a browser: every wake is a task, a
// timer and the program's stack unwound and wound again) may sleep while the
// game is quiet. The pacer wakes the host at every display frame; when
// nothing has happened lately but the idle animation's few pixels (no key
// read, no larger change shown for a quarter second), a wait may go on over
// whole display frames, as long as no frame is due to be shown before (a few
// tiles held back are due when IdlePresents lets them go): up to the third
// while no sound plays, up to the second while it plays. The sound's queue is
// refilled at every wake, so the longer the wait, the emptier it gets before
// the next: the host's sound keeps as much more queued at its fullest as a
// wait lasts (its delay, WebAudio), and two frames leave the queue at its
// emptiest no thinner than a one-frame wait beside a page's part-filled batch
// did. On a busy machine, where wakes come late, that is too thin: once two
// wakes within a second came 8 ms or more later than asked, waits stay at one
// display frame while sound plays for the next 10 s. (One late wake alone is
// a stall, such as the audio starting, which no shorter wait would mend.) A key still wakes the host at once; the
// emulation then catches up in one go, as it does after any wait. The host
// passes its own real time in microseconds.
#pragma once
#include <cstdint>

#include "hosts/common/idle_presents.h"

class QuietWaits {
 public:
  static constexpr uint64_t FrameMicros = IdlePresents::FrameMicros;
  // As long as the idle pixels are held, while no sound plays.
  static constexpr int MostFrames = IdlePresents::HeldFrames;
  // While sound plays.
  static constexpr int MostFramesWithSound = 2;
  // Quiet: this long since the last key read or a frame shown of more than
  // a few tiles, as long as every change is shown at once after a key.
  static constexpr uint64_t QuietAfterMicros = IdlePresents::AfterKeyMicros;
  static constexpr uint64_t NothingDue = ~uint64_t(0);
  // A wake this much later than asked is late; sound then wakes the host at
  // every display frame for this long.
  static constexpr uint64_t LateMicros = 8000;
  static constexpr uint64_t LateAgainMicros = 1000000;  // two late wakes this close
  static constexpr uint64_t AfterLateMicros = 10000000;

  // A key was read, or a frame shown that was more than a few tiles.
  void Busy(uint64_t hostMicros) {
    busy_ = hostMicros;
    busySeen_ = true;
  }

  // A wait of `asked` microseconds ended `waited` after it began (sooner
  // for a key; much later for a page that was hidden, which does no harm).
  void Woke(uint64_t asked, uint64_t waited, uint64_t hostMicros) {
    if (waited < asked + LateMicros) return;
    if (lateOnce_ && hostMicros < lastLate_ + LateAgainMicros) {
      late_ = hostMicros;
      lateSeen_ = true;
    }
    lastLate_ = hostMicros;
    lateOnce_ = true;
  }

  // `wait`: the pacer's wait, which ends at a display frame. showAt: when
  // the next frame is due to be shown (NothingDue while nothing is drawn).
  uint64_t Wait(uint64_t wait, uint64_t hostMicros, uint64_t showAt, bool soundPlays) const {
    if (wait == 0 || (busySeen_ && hostMicros < busy_ + QuietAfterMicros)) return wait;
    const bool lateLately = lateSeen_ && hostMicros < late_ + AfterLateMicros;
    const int most = !soundPlays ? MostFrames : lateLately ? 1 : MostFramesWithSound;
    uint64_t longer = wait;
    for (int k = 1; k < most && hostMicros + longer < showAt; ++k) longer += FrameMicros;
    return longer;
  }

 private:
  uint64_t busy_ = 0, late_ = 0, lastLate_ = 0;
  bool busySeen_ = false, lateSeen_ = false, lateOnce_ = false;
};
