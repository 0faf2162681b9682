/*
 * Turns SDL's scan codes, key values and modifier bits into the names and flags that MapKeyPress
 * takes. Scan codes are looked up in a table built once, and key values that carry a scan code end
 * in the same table. MapKeyDown joins the three translations for one key press.
 */
#include "hosts/sdl/key_map.h"

#include <SDL_keycode.h>

#include <array>

namespace {
struct Named {
  SDL_Scancode code;
  const char* name;
};
// The keys outside the regular runs. Order is free, since each entry fills its own slot in Names;
// a scan code in neither place keeps an empty name.
const Named NamedKeys[] = {
    {SDL_SCANCODE_RETURN, "Enter"},         {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},  {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_SPACE, "Space"},          {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equal"},         {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
    {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"}, {SDL_SCANCODE_BACKSLASH, "Backslash"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"},  {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_GRAVE, "Backquote"},      {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"},        {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"}, {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"}, {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_PAUSE, "Pause"},          {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_HOME, "Home"},            {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_DELETE, "Delete"},        {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},    {SDL_SCANCODE_RIGHT, "ArrowRight"},
    {SDL_SCANCODE_LEFT, "ArrowLeft"},       {SDL_SCANCODE_DOWN, "ArrowDown"},
    {SDL_SCANCODE_UP, "ArrowUp"},           {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"}, {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"}, {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter"}, {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {SDL_SCANCODE_LCTRL, "ControlLeft"},    {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_LALT, "AltLeft"},         {SDL_SCANCODE_LGUI, "MetaLeft"},
    {SDL_SCANCODE_RCTRL, "ControlRight"},   {SDL_SCANCODE_RSHIFT, "ShiftRight"},
    {SDL_SCANCODE_RALT, "AltRight"},        {SDL_SCANCODE_RGUI, "MetaRight"},
};

// Every SDL scan code's name; the letters, digits, keypad digits and
// function keys come in runs.
const std::array<std::string, SDL_NUM_SCANCODES>& Names() {
  // Built at the first call and unchanged after it, so the views CodeName returns stay valid while
  // the program runs.
  static const auto names = [] {
    std::array<std::string, SDL_NUM_SCANCODES> n;
    for (int i = 0; i < 26; ++i) n[SDL_SCANCODE_A + i] = std::string("Key") + char('A' + i);
    // SDL numbers the digits 1 to 9 and then 0, so zero is set apart: i = 4 gives "Digit5".
    for (int i = 0; i < 9; ++i) n[SDL_SCANCODE_1 + i] = std::string("Digit") + char('1' + i);
    n[SDL_SCANCODE_0] = "Digit0";
    for (int i = 0; i < 9; ++i) n[SDL_SCANCODE_KP_1 + i] = std::string("Numpad") + char('1' + i);
    n[SDL_SCANCODE_KP_0] = "Numpad0";
    // Stops at F12 because SDL's codes for F13 and up do not follow on from it.
    for (int i = 0; i < 12; ++i) n[SDL_SCANCODE_F1 + i] = "F" + std::to_string(i + 1);
    for (const Named& k : NamedKeys) n[k.code] = k.name;
    return n;
  }();
  return names;
}
}  // namespace

std::string_view CodeName(SDL_Scancode code) {
  // KeyName casts whatever is left of a key value to a scan code, so the range is checked before
  // indexing.
  if (code < 0 || code >= SDL_NUM_SCANCODES) return {};
  return Names()[code];
}

// A printable ASCII value is its own name, so the space bar gives " " here but "Space" from
// CodeName. The right arrow's value, 0x4000004F, loses its flag to become scan code 79,
// "ArrowRight".
std::string KeyName(SDL_Keycode sym) {
  if (sym >= 32 && sym <= 126) return std::string(1, char(sym));
  switch (sym) {  // the keys whose SDL values are control characters
    case SDLK_RETURN: return "Enter";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_DELETE: return "Delete";
    default: break;
  }
  // The other keys' values are their scan codes with a flag.
  if (sym & SDLK_SCANCODE_MASK) return std::string(CodeName(SDL_Scancode(sym & ~SDLK_SCANCODE_MASK)));
  // A character beyond ASCII, such as é at 233, carries no flag and gets an empty name.
  return {};
}

KeyModifiers ModifiersOf(uint16_t mod) {
  KeyModifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  // Only the left Alt counts as Alt; the right one is AltGr, which many layouts use to type
  // characters.
  m.alt = (mod & KMOD_LALT) != 0;
  m.altGraph = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  m.numLock = (mod & KMOD_NUM) != 0;
  return m;
}

// The two names can differ: on a German layout the key at the US Y position gives "KeyY" and "z".
KeyAction MapKeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod) {
  return MapKeyPress(CodeName(code), KeyName(sym), ModifiersOf(mod));
}
