// RetroArch's keyboard events as keystrokes of the PC, through the key table
// every host shares (hosts/common/key_table.h): its key codes (the RETROK_
// values, SDL 1's) named as a browser names the physical keys, its characters
// as the text a press types.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/key_table.h"

std::string_view RetroCodeName(unsigned keycode);  // "" for a key the table has no name for

class RetroKeyboard {
 public:
  // One event of the frontend's keyboard callback; the keystrokes it gives.
  // A frontend may bring a press's character in an event of its own (key code
  // 0) after the press: a press that typed already is not typed twice.
  std::vector<BiosKey> Event(bool down, unsigned keycode, uint32_t character, uint16_t modifiers);

 private:
  bool typedByPress_ = false;
};
