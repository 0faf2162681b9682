// The BIOS keyboard as the program reads it: a buffer of 15 keystrokes of
// (character, scan code). ReadKey gives an extended key (character 0) as 0 and
// then, on the next call, its scan code. The host's side is pc/key_buffer.h.
#pragma once
#include <cstdint>

bool KeyPressed();      // a key is waiting (costs emulated time; not read)
uint8_t ReadKey();      // waits when the buffer is empty
void SetCheckBreak(bool on);
bool CheckBreak();
