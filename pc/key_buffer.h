// The host's side of the BIOS keyboard buffer (pc/keyboard.h is the
// program's): keys pushed in, a frame waited for one, and the moment a key
// enters at. Further keys than the buffer holds are dropped.
#pragma once
#include <cstdint>

#include "pc/key_moment.h"

constexpr int KeyBufferSize = 15;

bool PushKeystroke(uint8_t ch, uint8_t scan);  // false when the buffer is full
int KeysWaiting();
void ClearKeyboard();
// A PC's time goes on while ReadKey waits: the clock moves on to the next
// 60 Hz frame. A host whose person types in real time waits this way.
void WaitFrameForKey();

// The moment a key pushed now enters the buffer at (set by the keyboard and
// the clock around the host's hooks).
KeyMoment CurrentKeyMoment();

// Marks where keys pushed meanwhile enter the buffer (see replay/recording.h).
class KeyMomentScope {
 public:
  explicit KeyMomentScope(KeyMoment m);
  ~KeyMomentScope();
 private:
  uint8_t saved_;
};
