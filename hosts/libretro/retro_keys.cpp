/*
 * Translates libretro keyboard events into BIOS keystrokes. A key code is looked up in a table of
 * names, and the name, the character and the modifiers go to the shared key mapping. Some events
 * carry a character without a key code, so RetroKeyboard remembers whether the last press already
 * gave keystrokes, to keep one press from typing twice.
 */
#include "hosts/libretro/retro_keys.h"

#include <libretro.h>

#include <string>

namespace {
struct Named {
  unsigned keycode;
  const char* name;
};
// Keys outside the regular runs, under the code names that browsers use for physical keys.
const Named NamedKeys[] = {
    {RETROK_RETURN, "Enter"},        {RETROK_ESCAPE, "Escape"},      {RETROK_BACKSPACE, "Backspace"},
    {RETROK_TAB, "Tab"},             {RETROK_SPACE, "Space"},        {RETROK_MINUS, "Minus"},
    {RETROK_EQUALS, "Equal"},        {RETROK_LEFTBRACKET, "BracketLeft"},
    {RETROK_RIGHTBRACKET, "BracketRight"}, {RETROK_BACKSLASH, "Backslash"},
    {RETROK_SEMICOLON, "Semicolon"}, {RETROK_QUOTE, "Quote"},        {RETROK_BACKQUOTE, "Backquote"},
    {RETROK_COMMA, "Comma"},         {RETROK_PERIOD, "Period"},      {RETROK_SLASH, "Slash"},
    {RETROK_OEM_102, "IntlBackslash"}, {RETROK_CAPSLOCK, "CapsLock"}, {RETROK_PRINT, "PrintScreen"},
    {RETROK_SCROLLOCK, "ScrollLock"}, {RETROK_PAUSE, "Pause"},       {RETROK_INSERT, "Insert"},
    {RETROK_HOME, "Home"},           {RETROK_PAGEUP, "PageUp"},      {RETROK_DELETE, "Delete"},
    {RETROK_END, "End"},             {RETROK_PAGEDOWN, "PageDown"},  {RETROK_RIGHT, "ArrowRight"},
    {RETROK_LEFT, "ArrowLeft"},      {RETROK_DOWN, "ArrowDown"},     {RETROK_UP, "ArrowUp"},
    {RETROK_NUMLOCK, "NumLock"},     {RETROK_KP_DIVIDE, "NumpadDivide"},
    {RETROK_KP_MULTIPLY, "NumpadMultiply"}, {RETROK_KP_MINUS, "NumpadSubtract"},
    {RETROK_KP_PLUS, "NumpadAdd"},   {RETROK_KP_ENTER, "NumpadEnter"}, {RETROK_KP_PERIOD, "NumpadDecimal"},
    {RETROK_LCTRL, "ControlLeft"},   {RETROK_LSHIFT, "ShiftLeft"},   {RETROK_LALT, "AltLeft"},
    {RETROK_LSUPER, "MetaLeft"},     {RETROK_RCTRL, "ControlRight"}, {RETROK_RSHIFT, "ShiftRight"},
    {RETROK_RALT, "AltRight"},       {RETROK_RSUPER, "MetaRight"},
};

// Every key code's name; the letters, digits, keypad digits and function keys come in runs.
const std::vector<std::string>& Names() {
  // Built on first use and kept until the program ends, which lets RetroCodeName return views into
  // it.
  static const auto names = [] {
    // Indexed by key code; codes that get no name below keep an empty string.
    std::vector<std::string> n(RETROK_LAST);
    // Relies on libretro numbering each run without gaps: RETROK_a + 2 becomes "KeyC".
    for (int i = 0; i < 26; ++i) n[RETROK_a + i] = std::string("Key") + char('A' + i);
    for (int i = 0; i < 10; ++i) n[RETROK_0 + i] = std::string("Digit") + char('0' + i);
    for (int i = 0; i < 10; ++i) n[RETROK_KP0 + i] = std::string("Numpad") + char('0' + i);
    for (int i = 0; i < 15; ++i) n[RETROK_F1 + i] = "F" + std::to_string(i + 1);
    for (const Named& k : NamedKeys) n[k.keycode] = k.name;
    return n;
  }();
  return names;
}

KeyModifiers ModifiersOf(uint16_t mod) {
  KeyModifiers m;
  m.shift = (mod & RETROKMOD_SHIFT) != 0;
  m.ctrl = (mod & RETROKMOD_CTRL) != 0;
  m.alt = (mod & RETROKMOD_ALT) != 0;
  m.numLock = (mod & RETROKMOD_NUMLOCK) != 0;
  return m;
}

// The character as the key table's `key`: printable ASCII, else nothing.
std::string CharacterText(uint32_t c) { return c >= 32 && c <= 126 ? std::string(1, char(c)) : std::string(); }
}  // namespace

std::string_view RetroCodeName(unsigned keycode) {
  // The table ends before RETROK_LAST, so a larger code gives an empty name instead of reading
  // past it.
  if (keycode >= RETROK_LAST) return {};
  return Names()[keycode];
}

std::vector<BiosKey> RetroKeyboard::Event(bool down, unsigned keycode, uint32_t character, uint16_t mods) {
  // Releases give no keys and leave typedByPress_ as it was, so a character that arrives after the
  // release is still matched to its press.
  if (!down) return {};
  const std::string text = CharacterText(character);
  if (keycode == RETROK_UNKNOWN) {  // a character alone
    // The flag is used up by one event: after a press of A that gave keys, the first lone "a" is
    // dropped and a second one is typed.
    const bool typed = typedByPress_;
    typedByPress_ = false;
    return typed ? std::vector<BiosKey>{} : MapTypedText(text);
  }
  const std::string_view code = RetroCodeName(keycode);
  // A key without a character is known by its name (the key table's `key` for named keys).
  const std::string key = !text.empty() ? text : std::string(code);
  const KeyPress press = KeystrokesOfPress(code, key, ModifiersOf(mods));
  // A press that maps to nothing leaves the flag false, so a lone character that follows can still
  // type.
  typedByPress_ = !press.keys.empty();
  return press.keys;
}
