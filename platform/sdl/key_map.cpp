#include "platform/sdl/key_map.h"

#include <SDL_keycode.h>

namespace {
constexpr int None = -1;  // the BIOS gives nothing for this combination

// PC scan codes of the letter keys, A to Z.
const uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keys that arrive as 0 and a scan code, with the code for each modifier.
struct ExtendedKey {
  SDL_Keycode sym;
  int plain, shift, ctrl, alt;
};
const ExtendedKey ExtendedKeys[] = {
    // key           plain shift ctrl  alt
    {SDLK_UP,          72,   72, None, None},
    {SDLK_DOWN,        80,   80, None, None},
    {SDLK_LEFT,        75,   75,  115, None},
    {SDLK_RIGHT,       77,   77,  116, None},
    {SDLK_HOME,        71,   71,  119, None},
    {SDLK_END,         79,   79,  117, None},
    {SDLK_PAGEUP,      73,   73,  132, None},
    {SDLK_PAGEDOWN,    81,   81,  118, None},
    {SDLK_INSERT,      82,   82, None, None},
    {SDLK_DELETE,      83,   83, None, None},
    {SDLK_F1,          59,   84,   94,  104},
    {SDLK_F2,          60,   85,   95,  105},
    {SDLK_F3,          61,   86,   96,  106},
    {SDLK_F4,          62,   87,   97,  107},
    {SDLK_F5,          63,   88,   98,  108},
    {SDLK_F6,          64,   89,   99,  109},
    {SDLK_F7,          65,   90,  100,  110},
    {SDLK_F8,          66,   91,  101,  111},
    {SDLK_F9,          67,   92,  102,  112},
    {SDLK_F10,         68,   93,  103,  113},
};

// The keypad: its character with Num Lock on, its extended key with Num Lock off.
struct KeypadKey {
  SDL_Scancode code;
  char digit;
  uint8_t scan;
  int extended;  // scan code sent as 0, scan with Num Lock off
};
const KeypadKey KeypadKeys[] = {
    {SDL_SCANCODE_KP_7, '7', 71, 71},   {SDL_SCANCODE_KP_8, '8', 72, 72},
    {SDL_SCANCODE_KP_9, '9', 73, 73},   {SDL_SCANCODE_KP_4, '4', 75, 75},
    {SDL_SCANCODE_KP_5, '5', 76, None}, {SDL_SCANCODE_KP_6, '6', 77, 77},
    {SDL_SCANCODE_KP_1, '1', 79, 79},   {SDL_SCANCODE_KP_2, '2', 80, 80},
    {SDL_SCANCODE_KP_3, '3', 81, 81},   {SDL_SCANCODE_KP_0, '0', 82, 82},
    {SDL_SCANCODE_KP_PERIOD, '.', 83, 83},
};

// Keypad keys that type the same whatever Num Lock says.
struct KeypadFixed {
  SDL_Scancode code;
  BiosKey key;
};
const KeypadFixed KeypadFixedKeys[] = {
    {SDL_SCANCODE_KP_ENTER, {13, 28}},   {SDL_SCANCODE_KP_DIVIDE, {'/', 53}},
    {SDL_SCANCODE_KP_MULTIPLY, {'*', 55}}, {SDL_SCANCODE_KP_MINUS, {'-', 74}},
    {SDL_SCANCODE_KP_PLUS, {'+', 78}},
};

// Alt with the digit row: 1..9 and 0 give 120..129.
const uint8_t AltDigitScan[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

KeyDownResult Key(uint8_t ch, uint8_t scan) { return {KeyDownResult::Keystroke, {ch, scan}}; }
KeyDownResult Extended(int scan) {
  if (scan == None) return {KeyDownResult::Dropped};
  return Key(0, uint8_t(scan));
}
KeyDownResult Dropped() { return {KeyDownResult::Dropped}; }
KeyDownResult Unmapped() { return {KeyDownResult::Unmapped}; }

struct Mods {
  bool shift, ctrl, alt, num;
};

KeyDownResult MapKeypad(SDL_Scancode code, const Mods& m, bool& found) {
  found = true;
  for (const KeypadFixed& k : KeypadFixedKeys)
    if (k.code == code) return m.alt ? Dropped() : Key(k.key.ch, k.key.scan);
  for (const KeypadKey& k : KeypadKeys) {
    if (k.code != code) continue;
    if (m.alt) return Dropped();  // Alt with keypad digits composes codes on a PC; not offered
    if (m.num != m.shift && !m.ctrl) return Key(uint8_t(k.digit), k.scan);
    if (!m.ctrl) return Extended(k.extended);
    for (const ExtendedKey& e : ExtendedKeys)  // Ctrl: as the grey key of the same name
      if (e.plain == k.extended) return Extended(e.ctrl);
    return Dropped();
  }
  found = false;
  return Unmapped();
}
}  // namespace

KeyDownResult MapKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
  // Right Alt is left out: on many layouts it is AltGr, which types characters.
  const Mods m{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0,
               (mod & KMOD_NUM) != 0};
  const bool anyAlt = (mod & KMOD_ALT) != 0;

  if (sym == SDLK_F11 || (anyAlt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))
    return {KeyDownResult::ToggleFullscreen};

  bool keypad;
  KeyDownResult r = MapKeypad(scancode, m, keypad);
  if (keypad) return r;

  for (const ExtendedKey& k : ExtendedKeys) {
    if (k.sym != sym) continue;
    if (m.alt) return Extended(k.alt);
    if (m.ctrl) return Extended(k.ctrl);
    return Extended(m.shift ? k.shift : k.plain);
  }

  switch (sym) {
    case SDLK_RETURN: return m.alt ? Dropped() : Key(m.ctrl ? 10 : 13, 28);
    case SDLK_ESCAPE: return m.alt ? Dropped() : Key(27, 1);
    case SDLK_BACKSPACE: return m.alt ? Dropped() : Key(m.ctrl ? 127 : 8, 14);
    case SDLK_TAB:
      if (m.alt || m.ctrl) return Dropped();
      return m.shift ? Key(0, 15) : Key(9, 15);
    default: break;
  }

  if (sym >= SDLK_a && sym <= SDLK_z) {
    const int i = sym - SDLK_a;
    if (m.ctrl && m.alt) return Unmapped();
    if (m.ctrl) return Key(uint8_t(i + 1), LetterScan[i]);
    if (m.alt) return Key(0, LetterScan[i]);
    return Unmapped();
  }
  if (sym >= SDLK_0 && sym <= SDLK_9 && m.alt && !m.ctrl) return Key(0, AltDigitScan[sym - SDLK_0]);
  return Unmapped();
}

std::vector<BiosKey> MapTextInput(const std::string& utf8) {
  std::vector<BiosKey> keys;
  for (unsigned char c : utf8)
    if (c >= 32 && c <= 126) keys.push_back({c, 0});  // bytes of other characters are >= 128
  return keys;
}
