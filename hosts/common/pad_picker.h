// The name picker: with only a pad, a name is typed by picking its characters
// from a grid the host draws over the picture it shows (never on the emulated
// screen). The right stick click opens and closes it; while it is open the
// D-pad or stick moves through the grid, A types the character picked (or does
// what the cell says), B is Backspace, Start is Enter, X and Y still answer y
// and n. Everything it types enters the keyboard buffer as the key it stands
// for, so a recording replays it as typed keys.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/common/frame_composer.h"
#include "hosts/common/pad_map.h"

class PadPicker {
 public:
  static constexpr int Columns = 13, Rows = 6;
  // The cells' labels; the last row holds the keys that are not characters,
  // each over several columns (each of them gives its label; Span its width).
  static std::string_view CellLabel(int row, int column);
  static int CellStart(int row, int column);  // the cell's first column
  static int CellSpan(int row, int column);   // columns it covers
  // What A types on a cell.
  static std::vector<BiosKey> CellKeystrokes(int row, int column);

  std::vector<BiosKey> Update(uint16_t held, uint32_t millis);
  void Hold(uint16_t held) {  // what is held now types nothing
    held_ = held;
    moving_ = 0;
  }
  int Row() const { return row_; }
  int Column() const { return column_; }
  // Draws the grid over a 640 x 480 frame in the frame's own pixel format.
  void Draw(uint32_t* frame, const PixelFormat& format) const;

 private:
  void Move(uint16_t directions);

  int row_ = 0, column_ = 0;
  uint16_t held_ = 0;
  uint16_t moving_ = 0;
  uint32_t repeatAt_ = 0;
};

// A pad as a host reads it: keystrokes through PadKeys, or through the picker
// while it is open.
class PadInput {
 public:
  std::vector<BiosKey> Update(uint16_t held, uint32_t millis);
  bool PickerOpen() const { return open_; }
  // Bumped whenever the picker's look changes (opened, closed, moved).
  uint32_t PickerGeneration() const { return generation_; }
  void DrawPicker(uint32_t* frame, const PixelFormat& format) const { picker_.Draw(frame, format); }
  const PadPicker& Picker() const { return picker_; }
  void Reset();

 private:
  PadKeys keys_;
  PadPicker picker_;
  bool open_ = false;
  uint16_t held_ = 0;
  uint32_t generation_ = 0;
};
