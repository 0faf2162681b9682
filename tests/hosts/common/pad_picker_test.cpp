// The pad's name picker: what its cells type, how the cursor moves through
// the grid and its wide last row, how the pad switches to it and back, and
// where it draws.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/pad_picker.h"

namespace {
using Keys = std::vector<BiosKey>;
constexpr uint16_t U = PadBit(PadUp), D = PadBit(PadDown), L = PadBit(PadLeft), R = PadBit(PadRight);
// Each constant is the bit of one button, so a held state is the OR of the buttons down and 0
// means that everything is let go.
constexpr uint16_t A = PadBit(PadA), R3 = PadBit(PadR3);

// The last row has cells several columns wide: columns 0 and 3 are both Backspace, 4 is Enter, 7
// Esc and 12 Ctrl-L. Row 6 and column 13 lie just outside the grid and must give an empty list.
TEST(PadPicker, CellsTypeTheirCharacterOrTheirKey) {
  struct Case {
    int row, column;
    Keys keys;
  } cases[] = {
      {0, 0, {{'A', 0}}},   {1, 12, {{'Z', 0}}},   {2, 0, {{'a', 0}}},  {3, 12, {{'z', 0}}},
      {4, 0, {{'0', 0}}},   {4, 10, {{' ', 0}}},   {4, 11, {{'\'', 0}}}, {4, 12, {{'-', 0}}},
      {5, 0, {{8, 14}}},    {5, 3, {{8, 14}}},     {5, 4, {{13, 28}}},  {5, 7, {{27, 1}}},
      {5, 12, {{12, 38}}},  // Ctrl-L, the player list
      {6, 0, {}},           {0, 13, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PadPicker::CellKeystrokes(c.row, c.column), c.keys) << c.row << "," << c.column;
}

// Plays (held, ms) steps on a picker; the keystrokes.
Keys Play(PadPicker& p, std::initializer_list<std::pair<uint16_t, uint32_t>> steps) {
  // The picker keeps its cursor and its held state between calls, so the times of a later Play on
  // the same picker go on from those of the earlier one.
  Keys all;
  for (auto [held, ms] : steps) {
    const Keys k = p.Update(held, ms);
    all.insert(all.end(), k.begin(), k.end());
  }
  return all;
}

// The cursor starts on 'A' at row 0, column 0. Every press is followed by a release, since a
// direction that stays down is a repeat and not a new step.
TEST(PadPicker, TheCursorWrapsAndStepsOverTheWideCellsOnce) {
  PadPicker p;
  Play(p, {{L, 0}, {0, 10}});
  EXPECT_EQ(p.Column(), 12) << "left of A is M";
  Play(p, {{U, 20}, {0, 30}});
  EXPECT_EQ(p.Row(), 5) << "up from the top row is the bottom row";
  // The column is still 12 from the row of M, and CellStart turns it into the first column of the
  // cell that covers it, here 9.
  EXPECT_EQ(PadPicker::CellStart(p.Row(), p.Column()), 9);  // Ctrl-L, four columns wide
  Play(p, {{R, 40}, {0, 50}});
  EXPECT_EQ(PadPicker::CellStart(p.Row(), p.Column()), 0) << "past the last wide cell: Backspace";
  Play(p, {{R, 60}, {0, 70}});
  EXPECT_EQ(PadPicker::CellStart(p.Row(), p.Column()), 4) << "one step over the four columns of Backspace";
}

// The press itself moves at once, to column 1, and nothing more happens until the full delay is
// over. The second move comes exactly at RepeatDelayMillis and the third one RepeatMillis later,
// which makes column 3.
TEST(PadPicker, AHeldDirectionRepeatsTheMove) {
  PadPicker p;
  Play(p, {{R, 0}, {R, PadKeys::RepeatDelayMillis - 1}});
  EXPECT_EQ(p.Column(), 1);
  Play(p, {{R, PadKeys::RepeatDelayMillis}, {R, PadKeys::RepeatDelayMillis + PadKeys::RepeatMillis}, {0, 2000}});
  EXPECT_EQ(p.Column(), 3);
}

TEST(PadPicker, ThePadSwitchesToThePickerAndBack) {
  PadInput pad;
  EXPECT_FALSE(pad.PickerOpen());
  // Only a difference is asked of the generation: opening the picker must change it, by whatever
  // amount.
  const uint32_t before = pad.PickerGeneration();
  EXPECT_EQ(pad.Update(R3, 0), Keys{});
  EXPECT_TRUE(pad.PickerOpen());
  EXPECT_NE(pad.PickerGeneration(), before);
  Keys keys;
  // R3 is let go first. Then Right moves the cursor from 'A' to 'B' and button A types it. A Right
  // that leaked through as a move would show up as {0, 77} in the keys.
  for (auto [held, ms] : {std::pair<uint16_t, uint32_t>{0, 10}, {R, 20}, {0, 30}, {A, 40}, {0, 50},
                          {PadBit(PadB), 60}, {0, 70}, {PadBit(PadStart), 80}, {0, 90}}) {
    const Keys k = pad.Update(held, ms);
    keys.insert(keys.end(), k.begin(), k.end());
  }
  EXPECT_EQ(keys, (Keys{{'B', 0}, {8, 14}, {13, 28}})) << "B typed, Backspace, Enter; no moves";
  pad.Update(R3, 100);
  EXPECT_FALSE(pad.PickerOpen());
  pad.Update(0, 110);
  Keys moves;
  // Down is held for 80 ms, long enough to settle as a move but too short to repeat, so exactly
  // one {0, 80} is expected.
  for (auto [held, ms] : {std::pair<uint16_t, uint32_t>{D, 120}, {D, 200}, {0, 210}, {PadBit(PadStart), 220}}) {
    const Keys k = pad.Update(held, ms);
    moves.insert(moves.end(), k.begin(), k.end());
  }
  EXPECT_EQ(moves, (Keys{{0, 80}, {'1', 0}})) << "closed, the pad moves again and Start is 1";
}

TEST(PadPicker, DrawsOnlyInItsPanelAtTheFootOfTheFrame) {
  // The fill is a marker colour: a pixel that differs from it afterwards was drawn. The part from
  // row 280 down has 200 * 640 = 128000 pixels, of which more than 50000 must change, and none
  // above it may.
  std::vector<uint32_t> frame(640 * 480, 0x123456);
  PadPicker p;
  p.Draw(frame.data(), PixelFormat{16, 8, 0, 0});
  int changedAbove = 0, changedBelow = 0;
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 640; ++x) changedAbove += frame[y * 640 + x] != 0x123456;
  for (int y = 280; y < 480; ++y)
    for (int x = 0; x < 640; ++x) changedBelow += frame[y * 640 + x] != 0x123456;
  EXPECT_EQ(changedAbove, 0);
  EXPECT_GT(changedBelow, 50000);
  EXPECT_EQ(frame[0], 0x123456u);
}
}  // namespace
