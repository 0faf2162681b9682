// From a host's key presses to the keystrokes a PC BIOS puts in its buffer
// (character, scan code). Keys are named as a browser names them: `code` the
// physical key (KeyboardEvent.code: "KeyA", "Digit1", "Numpad7", "ArrowUp",
// "F1", "Escape", "Enter", "Backspace", ...), `key` what the layout makes of
// it (KeyboardEvent.key: a character such as "a" or "A", or a name such as
// "ArrowUp" or "Enter"). The window host maps its own key values into these
// names; the browser host passes its events as they come.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct BiosKey {
  uint8_t ch, scan;
  bool operator==(const BiosKey&) const = default;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;       // the left Alt: the PC's Alt
  bool altGraph = false;  // the right Alt, AltGr on many layouts: it types characters
  bool numLock = true;
};

struct KeyAction {
  enum Kind {
    Typed,             // the key types a character: the text it types gives the keystroke
    Keystroke,         // put `key` in the buffer (and drop any text that comes with the press)
    Dropped,           // a key the BIOS gives nothing for; its text is dropped too
    ToggleFullscreen,  // a key of the window, never seen by the game
    ToggleClearView,   // F12, likewise: the clear view on or off (clear_view.h)
  } kind;
  BiosKey key{0, 0};
};

// A key press or a repeat of it.
KeyAction MapKeyPress(std::string_view code, std::string_view key, const KeyModifiers& mods);

// The keystrokes a typed text gives: printable ASCII only, as (character, 0).
std::vector<BiosKey> MapTypedText(std::string_view utf8);

// For a host whose key events carry their text (the browser): the keystrokes
// of one press, whether it toggles fullscreen, and whether the game uses it at
// all (a key it uses should not do what the host would otherwise do with it).
struct KeyPress {
  std::vector<BiosKey> keys;
  bool toggleFullscreen = false;
  bool used = false;
};
KeyPress KeystrokesOfPress(std::string_view code, std::string_view key, const KeyModifiers& mods);
