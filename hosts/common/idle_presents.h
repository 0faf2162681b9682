// When a host may hold a frame back. Every frame shown costs more than its
// pixels (a browser's compositor works for the whole page, a window's X
// server and the process's wake-ups for every update), however little
// changed. The idle animation recolours a few scattered pixels at nearly
// every display frame, on every screen that waits for a key, one pixel put
// at a time; a frame of no more than such pixels may wait until the sixth
// display frame since the last one shown (10 a second), one of a few tiles
// drawn otherwise (a tile of the floor thinned) until the third (20 a
// second), unless a key was read lately, so nothing a player waits for comes
// later. Any larger change, a colour written or a switch of screens is shown
// at the next display frame as before. The host passes its own real time in
// microseconds.
#pragma once
#include <cstdint>

#include "pc/vga.h"

class IdlePresents {
 public:
  static constexpr uint64_t FrameMicros = RetracePeriodMicros;
  static constexpr int HeldFrames = 3;
  static constexpr int PixelsHeldFrames = 6;
  // Up to this many 16 x 16 tiles drawn is "a few pixels": the idle
  // animation's three or so a frame, gathered over the frames held.
  static constexpr int FewTiles = 16;
  // Up to this many pixels put alone: the idle animation's 15 or so in six
  // frames (a tile drawn is a bar and hundreds of pixels).
  static constexpr int FewPixels = 48;
  // After a key is read every change is shown at once for this long.
  static constexpr uint64_t AfterKeyMicros = 250000;

  void KeyRead(uint64_t hostMicros) {
    lastKey_ = hostMicros;
    keyRead_ = true;
  }
  void Presented(uint64_t hostMicros) {
    lastPresent_ = hostMicros;
    presented_ = true;
  }
  // Whether a frame whose changes are only `fewTiles`, or only `fewPixels`
  // put alone, may wait.
  bool HoldBack(uint64_t hostMicros, bool fewTiles, bool fewPixels) const {
    if (!(fewTiles || fewPixels) || !presented_) return false;
    if (keyRead_ && hostMicros < lastKey_ + AfterKeyMicros) return false;
    return hostMicros < ReleaseAt(fewPixels);
  }
  // When a frame of a few tiles (of pixels put alone) held back may be
  // shown: half a frame short of the third (the sixth), as the host's wakes
  // come at display frames.
  uint64_t ReleaseAt(bool fewPixels) const {
    return lastPresent_ + (fewPixels ? PixelsHeldFrames : HeldFrames) * FrameMicros - FrameMicros / 2;
  }

 private:
  uint64_t lastKey_ = 0, lastPresent_ = 0;
  bool keyRead_ = false, presented_ = false;
};

// The window's and the page's one rule: the display's changes shown if the
// pacer lets a frame be presented now and the idle pixels need not wait.
// Whether they were.
template <class Display, class Pacer>
bool PresentIfDue(Display& display, Pacer& pacer, IdlePresents& idle, uint64_t emulated, uint64_t hostMicros) {
  if (!display.Pending() || !pacer.MayPresent(emulated, hostMicros) ||
      idle.HoldBack(hostMicros, display.OnlyFewTilesPending(IdlePresents::FewTiles),
                    display.OnlyFewPixelsPending(IdlePresents::FewPixels)))
    return false;
  display.Present();
  pacer.Presented(hostMicros);
  idle.Presented(hostMicros);
  return true;
}
