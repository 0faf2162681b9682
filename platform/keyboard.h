// The BIOS keyboard buffer: 15 keystrokes of (character, scan code); further
// keys are dropped. ReadKey gives an extended key (character 0) as 0 and then,
// on the next call, its scan code.
#pragma once
#include <cstdint>

constexpr int KeyBufferSize = 15;

bool KeyPressed();      // a key is waiting (costs emulated time; not read)
uint8_t ReadKey();      // waits when the buffer is empty
void SetCheckBreak(bool on);
bool CheckBreak();

// Host side.
bool PushKeystroke(uint8_t ch, uint8_t scan);  // false when the buffer is full
int KeysWaiting();
void ClearKeyboard();
