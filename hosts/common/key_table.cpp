#include "hosts/common/key_table.h"

namespace {
constexpr int None = -1;  // the BIOS gives nothing for this combination

// PC scan codes of the letter keys, A to Z.
const uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keys that arrive as 0 and a scan code, with the code for each modifier.
struct ExtendedKey {
  std::string_view name;
  int plain, shift, ctrl, alt;
};
const ExtendedKey ExtendedKeys[] = {
    // key            plain shift ctrl  alt
    {"ArrowUp",         72,   72, None, None},
    {"ArrowDown",       80,   80, None, None},
    {"ArrowLeft",       75,   75,  115, None},
    {"ArrowRight",      77,   77,  116, None},
    {"Home",            71,   71,  119, None},
    {"End",             79,   79,  117, None},
    {"PageUp",          73,   73,  132, None},
    {"PageDown",        81,   81,  118, None},
    {"Insert",          82,   82, None, None},
    {"Delete",          83,   83, None, None},
    {"F1",              59,   84,   94,  104},
    {"F2",              60,   85,   95,  105},
    {"F3",              61,   86,   96,  106},
    {"F4",              62,   87,   97,  107},
    {"F5",              63,   88,   98,  108},
    {"F6",              64,   89,   99,  109},
    {"F7",              65,   90,  100,  110},
    {"F8",              66,   91,  101,  111},
    {"F9",              67,   92,  102,  112},
    {"F10",             68,   93,  103,  113},
};

// The keypad: its character with Num Lock on, its extended key with Num Lock off.
struct KeypadKey {
  std::string_view code;
  char digit;
  uint8_t scan;
  int extended;  // scan code sent as 0, scan with Num Lock off
};
const KeypadKey KeypadKeys[] = {
    {"Numpad7", '7', 71, 71}, {"Numpad8", '8', 72, 72},   {"Numpad9", '9', 73, 73},
    {"Numpad4", '4', 75, 75}, {"Numpad5", '5', 76, None}, {"Numpad6", '6', 77, 77},
    {"Numpad1", '1', 79, 79}, {"Numpad2", '2', 80, 80},   {"Numpad3", '3', 81, 81},
    {"Numpad0", '0', 82, 82}, {"NumpadDecimal", '.', 83, 83},
};

// Keypad keys that type the same whatever Num Lock says.
struct KeypadFixed {
  std::string_view code;
  BiosKey key;
};
const KeypadFixed KeypadFixedKeys[] = {
    {"NumpadEnter", {13, 28}},      {"NumpadDivide", {'/', 53}}, {"NumpadMultiply", {'*', 55}},
    {"NumpadSubtract", {'-', 74}}, {"NumpadAdd", {'+', 78}},
};

// Alt with the digit row: 1..9 and 0 give 120..129.
const uint8_t AltDigitScan[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

KeyAction Key(uint8_t ch, uint8_t scan) { return {KeyAction::Keystroke, {ch, scan}}; }
KeyAction Extended(int scan) {
  if (scan == None) return {KeyAction::Dropped};
  return Key(0, uint8_t(scan));
}
KeyAction Dropped() { return {KeyAction::Dropped}; }
KeyAction Typed() { return {KeyAction::Typed}; }

bool MapKeypad(std::string_view code, const KeyModifiers& m, KeyAction& out) {
  for (const KeypadFixed& k : KeypadFixedKeys)
    if (k.code == code) {
      out = m.alt ? Dropped() : Key(k.key.ch, k.key.scan);
      return true;
    }
  for (const KeypadKey& k : KeypadKeys) {
    if (k.code != code) continue;
    if (m.alt)  // Alt with keypad digits composes codes on a PC; not offered
      out = Dropped();
    else if (m.numLock != m.shift && !m.ctrl)
      out = Key(uint8_t(k.digit), k.scan);
    else if (!m.ctrl)
      out = Extended(k.extended);
    else {  // Ctrl: as the grey key of the same name
      out = Dropped();
      for (const ExtendedKey& e : ExtendedKeys)
        if (e.plain == k.extended) out = Extended(e.ctrl);
    }
    return true;
  }
  return false;
}

// The letter a press stands for, 0..25, or -1: the layout's letter where the
// key names one, else the physical key's.
int LetterOf(std::string_view code, std::string_view key) {
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
  return -1;
}

int DigitOf(std::string_view code) {
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5] - '0';
  return -1;
}
}  // namespace

KeyAction MapKeyPress(std::string_view code, std::string_view key, const KeyModifiers& m) {
  // A key that types a character has a one-character `key`; the others are
  // known by the name the layout gives them, else by the physical key's.
  const std::string_view name = key.size() > 1 ? key : code;
  if (name == "F11" || ((m.alt || m.altGraph) && (name == "Enter" || code == "NumpadEnter")))
    return {KeyAction::ToggleFullscreen};
  if (name == "F12") return {KeyAction::ToggleClearView};  // the BIOS of the game's PCs gives no F12

  KeyAction pad;
  if (MapKeypad(code, m, pad)) return pad;

  for (const ExtendedKey& k : ExtendedKeys) {
    if (k.name != name) continue;
    if (m.alt) return Extended(k.alt);
    if (m.ctrl) return Extended(k.ctrl);
    return Extended(m.shift ? k.shift : k.plain);
  }

  if (name == "Enter") return m.alt ? Dropped() : Key(m.ctrl ? 10 : 13, 28);
  if (name == "Escape") return m.alt ? Dropped() : Key(27, 1);
  if (name == "Backspace") return m.alt ? Dropped() : Key(m.ctrl ? 127 : 8, 14);
  if (name == "Tab") {
    if (m.alt || m.ctrl) return Dropped();
    return m.shift ? Key(0, 15) : Key(9, 15);
  }

  if (m.ctrl || m.alt) {
    if (const int i = LetterOf(code, key); i >= 0) {
      if (m.ctrl && m.alt) return Typed();
      if (m.ctrl) return Key(uint8_t(i + 1), LetterScan[i]);
      return Key(0, LetterScan[i]);
    }
    if (const int d = DigitOf(code); d >= 0 && m.alt && !m.ctrl) return Key(0, AltDigitScan[d]);
  }
  return Typed();
}

std::vector<BiosKey> MapTypedText(std::string_view utf8) {
  std::vector<BiosKey> keys;
  for (unsigned char c : utf8)
    if (c >= 32 && c <= 126) keys.push_back({c, 0});  // bytes of other characters are >= 128
  return keys;
}

KeyPress KeystrokesOfPress(std::string_view code, std::string_view key, const KeyModifiers& mods) {
  KeyPress press;
  const KeyAction a = MapKeyPress(code, key, mods);
  switch (a.kind) {
    case KeyAction::Keystroke: press.keys.push_back(a.key); break;
    case KeyAction::ToggleFullscreen: press.toggleFullscreen = true; break;
    case KeyAction::Dropped: break;
    case KeyAction::ToggleClearView: break;  // the page has a button for it, F12 stays the browser's
    case KeyAction::Typed:
      // A name ("Shift", "Dead", "F12") types nothing, nor does a character
      // with Ctrl or Alt held, for which the BIOS has no code (AltGr types).
      if (key.size() == 1 && (!(mods.ctrl || mods.alt) || mods.altGraph)) press.keys = MapTypedText(key);
      break;
  }
  press.used = !press.keys.empty() || press.toggleFullscreen;
  return press;
}
