// The window's keys in the names of the host-neutral key table
// (hosts/common/key_table.h): SDL's physical keys as KeyboardEvent.code names, its
// layout's key values as KeyboardEvent.key values. Pure functions, so they
// can be tested without a window.
#pragma once
#include <SDL_keyboard.h>

#include <string>
#include <string_view>

#include "hosts/common/key_table.h"

std::string_view CodeName(SDL_Scancode code);  // "" for a key the table has no name for
std::string KeyName(SDL_Keycode sym);          // its character, else the name of its key
KeyModifiers ModifiersOf(uint16_t mod);        // SDL's modifier state, Num Lock included

// A key press or a repeat of it: the key as the layout names it, the physical
// key (for the keypad) and the modifiers in force. A key that types leaves
// its keystroke to the text event that follows.
KeyAction MapKeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod);
