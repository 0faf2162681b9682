// From the host's keys to the keystrokes a PC BIOS puts in its buffer
// (character, scan code). Pure functions over SDL's key values, so the table
// can be tested without a window.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>
#include <string>
#include <vector>

struct BiosKey {
  uint8_t ch, scan;
  bool operator==(const BiosKey&) const = default;
};

struct KeyDownResult {
  enum Kind {
    Unmapped,          // leave it to the text event that may follow (printable keys)
    Keystroke,         // put `key` in the buffer; drop the text event that may follow
    Dropped,           // a key the BIOS gives nothing for; drop its text too
    ToggleFullscreen,  // a key of the window, never seen by the game
  } kind;
  BiosKey key{0, 0};
};

// A key press or a repeat of it: the key as the layout names it, the physical
// key (for the keypad) and the modifiers in force, Num Lock included.
KeyDownResult MapKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

// The characters a text event types: printable ASCII only, as (character, 0).
std::vector<BiosKey> MapTextInput(const std::string& utf8);
