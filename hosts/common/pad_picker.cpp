/*
 * Lets a pad choose cells from a 13 by 6 grid, turns the choice into keystrokes, and paints the
 * grid into a frame 640 pixels wide. PadInput sees the held buttons first: R3 flips between the
 * plain key mapping and the grid, and other input goes to whichever of the two is active. Each
 * side finds new presses by comparing the held set with the one it last saw, so a switch must hand
 * both the current set.
 */
#include "hosts/common/pad_picker.h"

#include <string>

#include "hosts/common/text_font.h"

namespace {
// The characters a name may hold, by rows; then the keys of the dialogs.
const char* const CharacterRows[PadPicker::Rows - 1] = {
    "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789 '-",
};
struct ActionCell {
  std::string_view label, code, key;  // the label, and the key as key_table.h names it
  int width;                          // cells
};
// The widths must add up to Columns, here 4 + 3 + 2 + 4 = 13; the cells then begin at columns 0,
// 4, 7 and 9.
const ActionCell Actions[] = {
    {"Backspace", "Backspace", "Backspace", 4},
    {"Enter", "Enter", "Enter", 3},
    {"Esc", "Escape", "Escape", 2},
    {"Ctrl-L list", "KeyL", "l", 4},
};

// The action under a column of the last row.
const ActionCell& ActionAt(int column) {
  int start = 0;
  for (const ActionCell& a : Actions) {
    // Column 5 is past Backspace (0 to 3) but below 4 + 3, so it gives Enter.
    if (column < start + a.width) return a;
    start += a.width;
  }
  return Actions[std::size(Actions) - 1];
}
int ActionStart(int column) {
  int start = 0;
  for (const ActionCell& a : Actions) {
    if (column < start + a.width) return start;
    start += a.width;
  }
  return start;
}

constexpr int CellW = 40, CellH = 24;
// The grid is 520 by 144 pixels, which puts its corner at x 60, y 320 and leaves 16 pixel rows
// below it.
constexpr int GridX = (640 - PadPicker::Columns * CellW) / 2, GridY = 480 - 16 - PadPicker::Rows * CellH;
constexpr int TitleH = 20;

// Neither this nor Text clips, so callers must stay inside the frame.
void Fill(uint32_t* frame, int x, int y, int w, int h, uint32_t colour) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) frame[row * 640 + col] = colour;
}

void Text(uint32_t* frame, std::string_view text, int x, int y, uint32_t colour) {
  for (char c : text) {
    const uint8_t* glyph = FontGlyph(static_cast<unsigned char>(c));
    for (int row = 0; row < FontHeight; ++row)
      for (int bit = 0; bit < FontWidth; ++bit)
        if (glyph[row] & (0x80 >> bit)) frame[(y + row) * 640 + x + bit] = colour;
    x += FontWidth;
  }
}
}  // namespace

std::string_view PadPicker::CellLabel(int row, int column) {
  if (row < 0 || row >= Rows || column < 0 || column >= Columns) return {};
  if (row < Rows - 1) return std::string_view(CharacterRows[row] + column, 1);
  return ActionAt(column).label;
}

int PadPicker::CellStart(int row, int column) { return row == Rows - 1 ? ActionStart(column) : column; }
int PadPicker::CellSpan(int row, int column) { return row == Rows - 1 ? ActionAt(column).width : 1; }

std::vector<BiosKey> PadPicker::CellKeystrokes(int row, int column) {
  if (row < 0 || row >= Rows || column < 0 || column >= Columns) return {};
  if (row < Rows - 1) return MapTypedText(CellLabel(row, column));
  const ActionCell& a = ActionAt(column);
  KeyModifiers mods;
  mods.ctrl = a.code == "KeyL";
  return KeystrokesOfPress(a.code, a.key, mods).keys;
}

// The row changes first, so a diagonal onto the last row already steps by whole cells. There,
// right from column 5 (Enter, 4 to 6) lands on 7, and left on 3, the last column of Backspace.
// Adding Rows or Columns before the remainder turns a step to -1 into a wrap to the far edge. A
// vertical move keeps the column, even inside a wide cell.
void PadPicker::Move(uint16_t d) {
  const int dy = ((d & PadBit(PadDown)) != 0) - ((d & PadBit(PadUp)) != 0);
  int dx = ((d & PadBit(PadRight)) != 0) - ((d & PadBit(PadLeft)) != 0);
  row_ = (row_ + dy + Rows) % Rows;
  if (row_ == Rows - 1 && dx != 0) {  // the wide cells of the last row are one step each
    const int start = ActionStart(column_);
    column_ = dx > 0 ? start + ActionAt(column_).width : start - 1;
    dx = 0;
  }
  column_ = (column_ + dx + Columns) % Columns;
}

std::vector<BiosKey> PadPicker::Update(uint16_t held, uint32_t millis) {
  std::vector<BiosKey> out;
  const uint16_t pressed = held & ~held_;
  const uint16_t d = held & PadDirections;
  if (pressed & PadDirections) {
    Move(pressed & PadDirections);
    // The first step uses just the new directions, the repeat the whole held set: with Right held,
    // pressing Up steps up once, then after the delay goes up and right together.
    moving_ = d;
    repeatAt_ = millis + PadKeys::RepeatDelayMillis;
  } else if (d == 0 || d != moving_) {
    // Letting go of one of two directions ends the repeat until a fresh press.
    moving_ = 0;
  } else if (millis >= repeatAt_) {
    Move(d);
    repeatAt_ = millis + PadKeys::RepeatMillis;
  }
  auto add = [&out](const std::vector<BiosKey>& k) { out.insert(out.end(), k.begin(), k.end()); };
  // The move has already happened, so a direction and A arriving in one update type the newly
  // chosen cell.
  if (pressed & PadBit(PadA)) add(CellKeystrokes(row_, column_));
  if (pressed & PadBit(PadB)) add(KeystrokesOfPress("Backspace", "Backspace", {}).keys);
  if (pressed & PadBit(PadStart)) add(KeystrokesOfPress("Enter", "Enter", {}).keys);
  if (pressed & PadBit(PadX)) add(ButtonKeystrokes(PadX));
  if (pressed & PadBit(PadY)) add(ButtonKeystrokes(PadY));
  held_ = held;
  return out;
}

void PadPicker::Draw(uint32_t* frame, const PixelFormat& f) const {
  const uint32_t panel = f.Pack({4, 8, 24}), cell = f.Pack({10, 16, 36}), text = f.Pack({63, 63, 63});
  const uint32_t chosen = f.Pack({63, 52, 10}), chosenText = f.Pack({0, 0, 0});
  Fill(frame, GridX - 6, GridY - TitleH - 6, Columns * CellW + 12, Rows * CellH + TitleH + 12, panel);
  Text(frame, "A types  B deletes  Start Enter  R3 closes", GridX, GridY - TitleH, text);
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < Columns; ++c) {
      const bool wide = r == Rows - 1;
      if (wide && c != ActionStart(c)) continue;
      const int w = (wide ? ActionAt(c).width : 1) * CellW;
      // The chosen column may lie inside a wide cell, so starts are compared: column 5 lights the
      // cell drawn at 4.
      const bool on = r == row_ && (wide ? ActionStart(column_) == c : column_ == c);
      const int x = GridX + c * CellW, y = GridY + r * CellH;
      Fill(frame, x + 1, y + 1, w - 2, CellH - 2, on ? chosen : cell);
      const std::string_view label = CellLabel(r, c);
      const int tx = x + (w - int(label.size()) * FontWidth) / 2, ty = y + (CellH - FontHeight) / 2;
      Text(frame, label == " " ? std::string_view("_") : label, tx, ty, on ? chosenText : text);
    }
  }
}

std::vector<BiosKey> PadInput::Update(uint16_t held, uint32_t millis) {
  const uint16_t pressed = held & ~held_;
  held_ = held;
  if (pressed & PadBit(PadR3)) {
    open_ = !open_;
    ++generation_;
    // What is held already belongs to the pad before the switch.
    keys_.Hold(held);
    // The picker keeps its position while closed and reopens on the same cell.
    picker_.Hold(held);
    return {};
  }
  if (!open_) return keys_.Update(held, millis);
  const int row = picker_.Row(), column = picker_.Column();
  std::vector<BiosKey> keys = picker_.Update(held, millis);
  if (picker_.Row() != row || picker_.Column() != column) ++generation_;
  return keys;
}

void PadInput::Reset() { *this = PadInput{}; }
