#include "hosts/common/pad_map.h"

#include <string_view>

namespace {
struct NamedKey {
  std::string_view code, key;  // as a browser names the key (key_table.h)
};

// What each button stands for; Select, the right stick click and the
// directions give nothing by themselves.
const NamedKey ButtonKeys[PadButtonCount] = {
    /* A      */ {"Enter", "Enter"},
    /* B      */ {"Escape", "Escape"},
    /* X      */ {"KeyY", "y"},
    /* Y      */ {"KeyN", "n"},
    /* Start  */ {"Digit1", "1"},
    /* Select */ {},
    /* L1     */ {"F1", "F1"},
    /* R1     */ {"F2", "F2"},
    /* L3     */ {"F3", "F3"},
    /* R3     */ {},
    /* Up, Down, Left, Right */ {}, {}, {}, {},
};

// The moves, by vertical (-1 up) and horizontal (-1 left) step: the grey keys
// of the keyboard, which the game reads like the keypad's digits.
const NamedKey MoveKeys[3][3] = {
    {{"Home", "Home"}, {"ArrowUp", "ArrowUp"}, {"PageUp", "PageUp"}},
    {{"ArrowLeft", "ArrowLeft"}, {}, {"ArrowRight", "ArrowRight"}},
    {{"End", "End"}, {"ArrowDown", "ArrowDown"}, {"PageDown", "PageDown"}},
};

// Select with a direction: the menu's other choices, clockwise from Up.
struct MenuDigit {
  PadButton direction;
  NamedKey key;
};
const MenuDigit MenuDigits[] = {
    {PadUp, {"Digit2", "2"}},
    {PadRight, {"Digit3", "3"}},
    {PadDown, {"Digit4", "4"}},
    {PadLeft, {"Digit5", "5"}},
};

std::vector<BiosKey> Keystrokes(const NamedKey& k) {
  if (k.code.empty()) return {};
  return KeystrokesOfPress(k.code, k.key, KeyModifiers{}).keys;
}

void Append(std::vector<BiosKey>& out, const std::vector<BiosKey>& keys) {
  out.insert(out.end(), keys.begin(), keys.end());
}

bool Has(uint16_t set, PadButton b) { return (set & PadBit(b)) != 0; }
}  // namespace

uint16_t StickDirections(int x, int y) {
  constexpr int Threshold = 32768 / 3;
  uint16_t d = 0;
  if (x <= -Threshold) d |= PadBit(PadLeft);
  if (x >= Threshold) d |= PadBit(PadRight);
  if (y <= -Threshold) d |= PadBit(PadUp);
  if (y >= Threshold) d |= PadBit(PadDown);
  return d;
}

std::vector<BiosKey> ButtonKeystrokes(PadButton b) {
  if (b >= PadButtonCount) return {};
  return Keystrokes(ButtonKeys[b]);
}

std::vector<BiosKey> MoveKeystrokes(uint16_t d) {
  const int dy = Has(d, PadDown) - Has(d, PadUp);
  const int dx = Has(d, PadRight) - Has(d, PadLeft);
  return Keystrokes(MoveKeys[dy + 1][dx + 1]);
}

std::vector<BiosKey> PadKeys::Update(uint16_t held, uint32_t millis) {
  std::vector<BiosKey> out;
  const uint16_t pressed = held & ~held_;
  const bool select = Has(held, PadSelect);
  for (int b = 0; b < PadButtonCount; ++b) {
    if (!Has(pressed, PadButton(b))) continue;
    Append(out, ButtonKeystrokes(PadButton(b)));
  }
  if (select) {
    for (const MenuDigit& m : MenuDigits)
      if (Has(pressed, m.direction)) Append(out, Keystrokes(m.key));
    settling_ = false;
    moveHeld_ = 0;
  } else {
    // Only a fresh press moves: not a direction held since before Select was let go.
    if (pressed & PadDirections) {
      if (!settling_) settleAt_ = millis + SettleMillis;
      settling_ = true;
    }
    Direction(held & PadDirections, millis, out);
  }
  held_ = held;
  return out;
}

// A settled direction (or one let go before it settled) moves once, then
// repeats while it stays held; letting go of one of two stops the repeat.
void PadKeys::Direction(uint16_t d, uint32_t millis, std::vector<BiosKey>& out) {
  if (settling_) {
    settleDirections_ |= d;
    if (d != 0 && millis < settleAt_) return;
    Append(out, MoveKeystrokes(settleDirections_));
    settling_ = false;
    moveHeld_ = d;
    settleDirections_ = 0;
    repeatAt_ = millis + RepeatDelayMillis;
    return;
  }
  if (d != moveHeld_) {
    moveHeld_ = 0;
    return;
  }
  if (moveHeld_ != 0 && millis >= repeatAt_) {
    Append(out, MoveKeystrokes(moveHeld_));
    repeatAt_ = millis + RepeatMillis;
  }
}

void PadKeys::Reset() { *this = PadKeys{}; }

void PadKeys::Hold(uint16_t held) {
  Reset();
  held_ = held;
}
