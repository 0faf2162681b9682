// Shading: one Random(ShadeRange) per set cell, in cell order; row k of a glyph
// takes the top colour when k is below the number drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/text/text_screen.h"

namespace {

using Shading = TextScreen;
constexpr int Top = 4, Bottom = 2;

int SetCellCount(const Glyph& g) {
  const std::string cells = Cells(g);
  return int(std::count(cells.begin(), cells.end(), '1'));
}

TEST_F(Shading, OneDrawPerSetCellEvenInOneColour) {
  for (const Face* face : {&SmallFace, &MediumFace, &LargeFace}) {
    for (char c : std::string("aM,")) {
      if (!GlyphOf(*face, c).Present()) continue;
      RandSeed = 99;
      DrawText(*face, std::string(2, c) + " ", 100, 50, 7, 7, 1);
      const uint32_t after = RandSeed;
      RandSeed = 99;
      for (int i = 0; i < 2 * SetCellCount(GlyphOf(*face, c)); ++i) Random(face->ShadeRange);
      EXPECT_EQ(after, RandSeed) << c;
    }
  }
}

// Replays the draws in the order of the cells to predict every pixel's colour.
TEST_F(Shading, EachCellTakesItsOwnDrawInCellOrder) {
  for (const Face* face : {&SmallFace, &LargeFace}) {
    Clear();
    RandSeed = 4242;
    DrawText(*face, "Q", 100, 50, Top, Bottom, 0);
    const Glyph& g = GlyphOf(*face, 'Q');
    const std::string cells = Cells(g);
    const int width = GlyphRight(g) - GlyphLeft(g) + 1;
    RandSeed = 4242;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] != '1') continue;
      const int k = int(i) / width;
      const int expected = k < Random(face->ShadeRange) ? Top : Bottom;
      EXPECT_EQ(GetPixel(100 + GlyphLeft(g) + int(i) % width, 50 + GlyphTop(g) + k), expected);
    }
  }
}

// Top-colour and all set pixels on each row of a glyph, over many copies.
struct RowCount {
  int top = 0, all = 0;
  double Share() const { return double(top) / all; }
};

std::vector<RowCount> CountByRow(const Face& face, char c, int copies) {
  const Glyph& g = GlyphOf(face, c);
  std::vector<RowCount> rows(GlyphBottom(g) - GlyphTop(g) + 1);
  for (int n = 0; n < copies; ++n) {
    TextScreen::Clear();
    DrawText(face, std::string(1, c), 10, 10, Top, Bottom, 0);
    for (std::size_t k = 0; k < rows.size(); ++k)
      for (int x = 0; x < 40; ++x) {
        const int colour = GetPixel(10 + x, 10 + GlyphTop(g) + int(k));
        rows[k].all += colour != 0;
        rows[k].top += colour == Top;
      }
  }
  return rows;
}

TEST_F(Shading, TopColourThinsOutRowByRow) {
  struct Case {
    const Face* face;
    char c;
    int row;
    double share;
  };
  // First and last rows of a capital, and the row before the top colour stops.
  for (const Case& k : {Case{&SmallFace, 'H', 0, 0.9}, Case{&SmallFace, 'H', 7, 0.2},
                        Case{&SmallFace, 'j', 8, 0.1}, Case{&MediumFace, 'H', 0, 0.95},
                        Case{&MediumFace, 'H', 15, 0.2}, Case{&LargeFace, 'H', 0, 29.0 / 30},
                        Case{&LargeFace, 'H', 24, 5.0 / 30}}) {
    RandSeed = 2024;
    const RowCount row = CountByRow(*k.face, k.c, 300)[k.row];
    ASSERT_GT(row.all, 0);
    EXPECT_NEAR(row.Share(), k.share, 4 * std::sqrt(k.share * (1 - k.share) / row.all))
        << k.c << " row " << k.row;
  }
}

TEST_F(Shading, NoTopColourFromRowShadeRangeMinusOneOn) {
  RandSeed = 7;
  const std::vector<RowCount> small = CountByRow(SmallFace, 'j', 100);
  EXPECT_GT(small[9].all, 0);
  EXPECT_EQ(small[9].top, 0);
  EXPECT_GT(small[8].top, 0);
  const std::vector<RowCount> large = CountByRow(LargeFace, 'j', 100);
  EXPECT_GT(large[28].top, 0);
  EXPECT_GT(large[29].all + large[30].all, 0);
  EXPECT_EQ(large[29].top + large[30].top, 0);
}

// A small letter starts with the same share of the top colour as a capital.
TEST_F(Shading, RowsCountFromEachGlyphsOwnTop) {
  RandSeed = 31;
  const RowCount first = CountByRow(SmallFace, 'o', 300)[0];
  EXPECT_NEAR(first.Share(), 0.9, 4 * std::sqrt(0.09 / first.all));
}

}  // namespace
