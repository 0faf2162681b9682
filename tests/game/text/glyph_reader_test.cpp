// Reading a glyph: the box from the header, the cells row by row across the
// strings of a chain, only "1" plotted, the bottom number never used.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/game/text/text_screen.h"

namespace {

// Draws single glyphs on the cleared test screen and compares the pixels with pictures or computed
// positions. The pen is always put at (100, 50), which leaves room for a margin on all sides.
class GlyphReader : public TextScreen {
 protected:
  // Draws c in one colour at (100, 50) and returns the pixels of the area.
  static std::vector<std::string> Draw(const Face& face, char c, int x, int y, int w, int h) {
    // Without clearing, pixels of a glyph drawn earlier in the same test would be read back as
    // part of this one.
    Clear();
    // Top and bottom colour are the same, so the random shading cannot change the picture.
    DrawText(face, std::string(1, c), 100, 50, 7, 7, 0);
    // x and y count from the pen and may be negative: -1 includes the column left of the box, to
    // show that nothing is plotted there.
    return Rows(100 + x, 50 + y, w, h);
  }
  using Rows_ = std::vector<std::string>;
};

TEST_F(GlyphReader, SmallA) {
  // Box columns 0-4, rows 5-9, with a clear margin around it.
  EXPECT_EQ(Draw(SmallFace, 'a', -1, 4, 7, 7), (Rows_{".......",
                                                      "..####.",
                                                      ".#...#.",
                                                      ".#...#.",
                                                      ".#...#.",
                                                      "..####.",
                                                      "......."}));
}

// The header "bcbj" puts the bar in column 1, rows 2-9. The cells 11111001 give five set rows, two
// clear ones and the dot; the area starts at row 1.
TEST_F(GlyphReader, SmallExclamationMark) {
  EXPECT_EQ(Draw(SmallFace, '!', 0, 1, 3, 10),
            (Rows_{"...", ".#.", ".#.", ".#.", ".#.", ".#.", "...", "...", ".#.", "..."}));
}

TEST_F(GlyphReader, SmallTildeIsARaisedTh) {
  EXPECT_EQ(Draw(SmallFace, '~', 0, 0, 7, 6),
            (Rows_{".......", "#..#...", "##.##..", "#..#.#.", ".#.#.#.", "......."}));
}

// 58 cells in rows of 6 make nine full rows and four cells of the tenth. The lower dot's last row
// uses cells 56 and 57, counted from 0, which are exactly the last two present.
TEST_F(GlyphReader, MediumNumberSignEndsShortWithoutLosingItsLowerDot) {
  const Glyph& g = GlyphOf(MediumFace, '#');
  EXPECT_EQ(g.Strings[0].substr(0, 4), "akft");
  EXPECT_EQ(g.Strings[0].size(), 4u + 58u);
  EXPECT_EQ(Draw(MediumFace, '#', 0, 10, 6, 11), (Rows_{"..##..", "..##..", "......", "......",
                                                        "######", "######", "......", "......",
                                                        "..##..", "..##..", "......"}));
}

TEST_F(GlyphReader, LargeCommaReachesBelowTheBaseline) {
  EXPECT_EQ(Draw(LargeFace, ',', 2, 24, 6, 10), (Rows_{"......", "..###.", ".#####", ".#####",
                                                       ".#####", ".#####", "#####.", "#####.",
                                                       "###...", "......"}));
}

// Faces made up for the reader: each glyph shows one rule.
constexpr std::string_view Zeros251 =
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000";
// With a four-character header this fills a string to exactly 255, so the next string begins at
// cell 252.
static_assert(Zeros251.size() == 251);

// Marks the first cell of a follow-on string, so the one pixel it plots shows where the reader
// resumed. length must be at least 1, as length - 1 would wrap around at 0.
std::string WithFirstCellSet(std::size_t length) {
  return "1" + std::string(length - 1, '0');
}

// These strings stand before MadeUpGlyphs because objects in one source file are initialised in
// the order they are defined, and the table is built from them.
const std::string HeaderA = std::string("afp~") + std::string(Zeros251);  // 16 wide, rows 5..29
const std::string SecondA = WithFirstCellSet(149);
const std::string HeaderM = std::string("afv~") + std::string(Zeros251);  // 22 wide
// 22 columns by 25 rows are 550 cells: 251 in the first string, 251 here and 48 in the third.
const std::string SecondM = WithFirstCellSet(251);
const std::string ThirdM = WithFirstCellSet(48);

const GlyphTable MadeUpGlyphs = MakeGlyphTable({
    {'A', {HeaderA, SecondA}},
    {'M', {HeaderM, SecondM, ThirdM}},
    {'h', {"bcea"}},              // header only: left 1, right 4
    {'d', {"aaaa1"}},             // one pixel at the pen
    {'o', {"abda0a2 1x11"}},      // only "1" plots; 8 cells of width 4
    {'b', {"aaba11111111"}},      // bottom 0, yet 8 cells of width 2 make four rows
});
const Face MadeUpFace{10, 5, NoSpaceAdvance, MissingGlyph::PenStays, &MadeUpGlyphs};

// Cell 252 has index 251 = 15 x 16 + 11, in the middle of a row. A reader that began a new row
// with each string would put the pixel in column 0.
TEST_F(GlyphReader, SecondStringGoesOnWhereTheFirstEnded) {
  Clear();
  DrawText(MadeUpFace, "A", 100, 50, 7, 7, 0);
  // Cell 252: row 16, column 12 of the box (counting from 1).
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{100 + 11, 50 + 5 + 15}}));
}

// Indexes 251 = 11 x 22 + 9 and 502 = 22 x 22 + 18 give the two pixels, so the cell count must
// carry over both joins.
TEST_F(GlyphReader, ThirdStringGoesOnWhereTheSecondEnded) {
  Clear();
  DrawText(MadeUpFace, "M", 100, 50, 7, 7, 0);
  // Row 12 column 10, and row 23 column 19 (counting from 1).
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{100 + 9, 50 + 5 + 11}, {100 + 18, 50 + 5 + 22}}));
}

// "h" advances by its right number plus one plus the spacing, 4 + 1 + 2 = 7, and the pixel of "d"
// marks where the pen arrived. Advancing by the box width, which is 4, would give 106 instead of
// 107.
TEST_F(GlyphReader, HeaderOnlyPlotsNothingButMovesThePen) {
  Clear();
  DrawText(MadeUpFace, "hd", 100, 50, 7, 7, 2);
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{100 + 4 + 1 + 2, 50}}));
}

// The eight cells form the rows "0a2 " and "1x11". Only the second has ones, in columns 0, 2 and
// 3, and with top 1 it lies on screen row 52.
TEST_F(GlyphReader, OnlyTheCharacterOnePlots) {
  Clear();
  DrawText(MadeUpFace, "o", 100, 50, 7, 7, 0);
  EXPECT_EQ(SetPixels(), (std::set<Pixel>{{100, 52}, {102, 52}, {103, 52}}));
}

TEST_F(GlyphReader, RowsFollowFromTheCellsNotFromTheBottomNumber) {
  Clear();
  DrawText(MadeUpFace, "b", 100, 50, 7, 7, 0);
  EXPECT_EQ(Rows(99, 49, 4, 6), (Rows_{"....", ".##.", ".##.", ".##.", ".##.", "...."}));
}

// The drawings the medium and large faces are made from.
struct Drawing {
  // cells limits how many cells of the drawing count; -1 means that all of them do.
  int left = 0, top = 0, cells = -1;
  std::vector<std::string> rows;
};

// Collects the drawings by character. Lines that are neither a glyph line nor made up of "." and
// "#" are skipped, and a file that cannot be opened gives an empty map, which the caller's size
// check reports.
std::map<char, Drawing> ReadDrawings(const std::string& name) {
  std::ifstream in(std::string(DORVEX_SOURCE_DIR) + "/game/text/faces/" + name);
  std::map<char, Drawing> drawings;
  Drawing* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("glyph ", 0) == 0) {
      // The pointer stays valid while more glyphs are added, because inserting into a std::map
      // does not move its elements. A repeated character would add its rows to the same drawing
      // and leave the map one entry short.
      current = &drawings[line[6]];
      // Starts after the character itself, so a glyph drawn for a digit or letter is not read as
      // part of the first key.
      std::istringstream fields(line.substr(7));
      std::string key;
      int value;
      while (fields >> key >> value) {
        if (key == "left") current->left = value;
        if (key == "top") current->top = value;
        if (key == "cells") current->cells = value;
      }
    } else if (current && !line.empty() && line.find_first_not_of(".#") == std::string::npos) {
      current->rows.push_back(line);
    }
  }
  return drawings;
}

// Works out the pixels from the drawing alone and compares them with what DrawText plots, so the
// generated strings and the reader are checked together.
void ExpectGlyphsAsDrawn(const Face& face, const std::string& file, std::size_t glyphs) {
  const std::map<char, Drawing> drawings = ReadDrawings(file);
  // Leaves only this function on failure, so the caller still goes on to the next face.
  ASSERT_EQ(drawings.size(), glyphs) << file;
  for (const auto& [c, d] : drawings) {
    std::set<Pixel> expected;
    // Runs on across the rows, because the cells limit counts from the start of the glyph and not
    // of each row.
    int cell = 0;
    for (std::size_t r = 0; r < d.rows.size(); ++r)
      for (std::size_t k = 0; k < d.rows[r].size(); ++k, ++cell)
        if (d.rows[r][k] == '#' && (d.cells < 0 || cell < d.cells))
          expected.insert({100 + d.left + int(k), 50 + d.top + int(r)});
    TextScreen::Clear();
    DrawText(face, std::string(1, c), 100, 50, 7, 7, 0);
    // Comparing whole sets also catches pixels plotted outside the drawing, not just missing ones.
    EXPECT_EQ(TextScreen::SetPixels(), expected) << file << ": " << c;
  }
}

TEST_F(GlyphReader, MediumAndLargeGlyphsDrawAsTheirDrawings) {
  ExpectGlyphsAsDrawn(MediumFace, "medium.txt", 82);
  ExpectGlyphsAsDrawn(LargeFace, "large.txt", 81);
}

}  // namespace
