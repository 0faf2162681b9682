// The host-neutral key table as the browser feeds it: code, key and modifiers.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/key_table.h"

namespace {
// Num Lock is on unless a case says otherwise, so "Numpad7" gives a digit by default. altGraph
// comes last, so an AltGr case has to spell out numLock as well.
KeyModifiers Mods(bool shift, bool ctrl, bool alt, bool numLock = true, bool altGraph = false) {
  KeyModifiers m;
  m.shift = shift, m.ctrl = ctrl, m.alt = alt, m.numLock = numLock, m.altGraph = altGraph;
  return m;
}
const KeyModifiers Plain = Mods(false, false, false);

struct Case {
  const char* what;
  const char* code;
  const char* key;
  KeyModifiers mods;
  // Character first, then scan code. Plain typed characters carry scan 0, as {'a', 0}; keys
  // without a character carry character 0, as {0, 72} for Up. An empty list means the press types
  // nothing.
  std::vector<BiosKey> keys;
  bool fullscreen;
};

// Each row is one browser key event put through KeystrokesOfPress. With Ctrl a letter becomes its
// place in the alphabet: 'l' is the twelfth, so Ctrl-L is {12, 38}. The Cyrillic row sends a
// two-byte UTF-8 key with no Latin letter in it, so the code KeyS must supply 19 and scan 31.
TEST(KeyTable, KeyEventsBecomeTheKeystrokesOfAPc) {
  const Case cases[] = {
      {"letter types itself", "KeyA", "a", Plain, {{'a', 0}}, false},
      {"shifted letter", "KeyA", "A", Mods(true, false, false), {{'A', 0}}, false},
      {"space", "Space", " ", Plain, {{' ', 0}}, false},
      {"apostrophe", "Quote", "'", Plain, {{'\'', 0}}, false},
      {"e acute types nothing", "Digit2", "\xC3\xA9", Plain, {}, false},
      {"dead key", "BracketLeft", "Dead", Plain, {}, false},
      {"a modifier alone", "ShiftLeft", "Shift", Mods(true, false, false), {}, false},
      {"F12 has no code", "F12", "F12", Plain, {}, false},
      {"Enter", "Enter", "Enter", Plain, {{13, 28}}, false},
      {"Esc", "Escape", "Escape", Plain, {{27, 1}}, false},
      {"Backspace", "Backspace", "Backspace", Plain, {{8, 14}}, false},
      {"Up", "ArrowUp", "ArrowUp", Plain, {{0, 72}}, false},
      {"Ctrl+Right", "ArrowRight", "ArrowRight", Mods(false, true, false), {{0, 116}}, false},
      {"Ctrl+Up has no code", "ArrowUp", "ArrowUp", Mods(false, true, false), {}, false},
      {"F1", "F1", "F1", Plain, {{0, 59}}, false},
      {"Shift+F3", "F3", "F3", Mods(true, false, false), {{0, 86}}, false},
      {"Ctrl-L", "KeyL", "l", Mods(false, true, false), {{12, 38}}, false},
      // The layout names the letter; a layout without Latin letters falls back on the key's place.
      {"Ctrl-A on AZERTY", "KeyQ", "a", Mods(false, true, false), {{1, 30}}, false},
      {"Ctrl-S on a Cyrillic layout", "KeyS", "\xD1\x8B", Mods(false, true, false), {{19, 31}}, false},
      {"Alt+N", "KeyN", "n", Mods(false, false, true), {{0, 49}}, false},
      {"Alt+1 by the key's place", "Digit1", "&", Mods(false, false, true), {{0, 120}}, false},
      {"Ctrl+1 types nothing", "Digit1", "1", Mods(false, true, false), {}, false},
      {"AltGr types its character", "KeyQ", "@", Mods(false, false, false, true, true), {{'@', 0}}, false},
      {"keypad digit", "Numpad7", "7", Plain, {{'7', 71}}, false},
      {"keypad without Num Lock", "Numpad7", "Home", Mods(false, false, false, false), {{0, 71}}, false},
      {"keypad 8 without Num Lock", "Numpad8", "ArrowUp", Mods(false, false, false, false), {{0, 72}}, false},
      {"keypad Enter", "NumpadEnter", "Enter", Plain, {{13, 28}}, false},
      {"keypad minus", "NumpadSubtract", "-", Plain, {{'-', 74}}, false},
      // A remapped key counts as what the layout says it is.
      {"Caps Lock made Escape", "CapsLock", "Escape", Plain, {{27, 1}}, false},
      {"F11", "F11", "F11", Plain, {}, true},
      {"Alt+Enter", "Enter", "Enter", Mods(false, false, true), {}, true},
      {"AltGr+keypad Enter", "NumpadEnter", "Enter", Mods(false, false, false, true, true), {}, true},
  };
  for (const Case& c : cases) {
    const KeyPress p = KeystrokesOfPress(c.code, c.key, c.mods);
    EXPECT_EQ(p.keys, c.keys) << c.what;
    EXPECT_EQ(p.toggleFullscreen, c.fullscreen) << c.what;
    // A press counts as used when it types something or toggles fullscreen, and not otherwise: F12
    // and the dead key must come back unused, while F11 is used with an empty key list.
    EXPECT_EQ(p.used, !c.keys.empty() || c.fullscreen) << c.what;
  }
}

// The three bytes of the euro sign must vanish together and leave 'x' and 'y' next to each other.
// Tab lies below the printable range and 0x7F just above it, so a text of these two gives an empty
// list.
TEST(KeyTable, TypedTextGivesPrintableAsciiOnly) {
  EXPECT_EQ(MapTypedText("Z'-"), (std::vector<BiosKey>{{'Z', 0}, {'\'', 0}, {'-', 0}}));
  EXPECT_EQ(MapTypedText("x\xE2\x82\xAC" "y"), (std::vector<BiosKey>{{'x', 0}, {'y', 0}}));
  EXPECT_TRUE(MapTypedText("\t\x7F").empty());
}
}  // namespace
