// The BIOS keyboard buffer: 15 keystrokes of (character, scan code); further
// keys are dropped. ReadKey gives an extended key (character 0) as 0 and then,
// on the next call, its scan code.
#pragma once
#include <cstdint>

#include "pc/key_moment.h"

constexpr int KeyBufferSize = 15;

bool KeyPressed();      // a key is waiting (costs emulated time; not read)
uint8_t ReadKey();      // waits when the buffer is empty
void SetCheckBreak(bool on);
bool CheckBreak();

// Host side.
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
