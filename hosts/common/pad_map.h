// A gamepad as keys of the PC's keyboard, the same for the window, the browser
// and RetroArch: every press becomes the keystroke of the key it stands for
// (through the key table), so the game, a recording and its replay cannot
// tell a pad from a keyboard.
//
//   D-pad or left stick   the eight moves; two directions at once a diagonal
//   A  Enter     B  Esc     X  y     Y  n
//   Start  1 (the menu's "start")    Select + Up/Right/Down/Left  2/3/4/5
//   L1  F1    R1  F2    left stick click  F3
//   right stick click     opens and closes the name picker (pad_picker.h)
//
// Buttons are named as the RetroPad names them; SDL's game controllers and the
// browser's standard gamepad layout have the same buttons in the same places.
#pragma once
#include <cstdint>
#include <vector>

#include "hosts/common/key_table.h"

enum PadButton : uint8_t {
  PadA, PadB, PadX, PadY, PadStart, PadSelect, PadL1, PadR1, PadL3, PadR3,
  PadUp, PadDown, PadLeft, PadRight,
  PadButtonCount
};
constexpr uint16_t PadBit(PadButton b) { return uint16_t(1u << b); }
constexpr uint16_t PadDirections = PadBit(PadUp) | PadBit(PadDown) | PadBit(PadLeft) | PadBit(PadRight);

// A stick's position (-32768..32767 on each axis, y downwards) as directions:
// past a third of the way along an axis counts as pressed, so a stick held
// towards a corner gives a diagonal.
uint16_t StickDirections(int x, int y);

// The keystroke of a button alone, or {} for one that gives none by itself
// (Select, the right stick click, the directions: see PadKeys).
std::vector<BiosKey> ButtonKeystrokes(PadButton b);

// The move key of a set of held directions (an arrow, or Home, PgUp, End, PgDn
// for the diagonals), or {} when they cancel out or none is held.
std::vector<BiosKey> MoveKeystrokes(uint16_t directions);

// One pad's presses as keystrokes. A direction waits SettleMillis for a second
// one, so that a diagonal pressed a little unevenly is one diagonal move; held,
// it repeats like a key of the keyboard.
class PadKeys {
 public:
  static constexpr uint32_t SettleMillis = 40;
  static constexpr uint32_t RepeatDelayMillis = 500;
  static constexpr uint32_t RepeatMillis = 125;

  // The buttons held now (PadBit flags) at a host time in milliseconds; returns
  // the keystrokes this gives, in order. Hosts call it on every change and
  // about once a frame besides, for the settling and the repeat.
  std::vector<BiosKey> Update(uint16_t held, uint32_t millis);
  // Forget what is held (a pad unplugged); Hold also takes what is held now
  // as old, so that none of it types (the picker opened or closed).
  void Reset();
  void Hold(uint16_t held);

 private:
  void Direction(uint16_t directions, uint32_t millis, std::vector<BiosKey>& out);

  uint16_t held_ = 0;
  uint16_t moveHeld_ = 0;            // the directions of the move that repeats (0: none)
  uint16_t settleDirections_ = 0;    // every direction held while settling
  bool settling_ = false;
  uint32_t settleAt_ = 0, repeatAt_ = 0;
};
