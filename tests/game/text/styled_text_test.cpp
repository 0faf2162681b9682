// The styled texts: copies at fixed offsets and colours, back copies first.
#include <gtest/gtest.h>

#include "tests/game/text/text_screen.h"

namespace {

using StyledText = TextScreen;

struct Copy {
  int dx, dy, topColour, bottomColour;
};

struct Style {
  const char* name;
  void (*draw)(const std::string&, int, int);
  const Face* face;
  std::vector<Copy> copies;  // in drawing order
  int spacing;
};

const Style Styles[] = {
    {"small", DrawSmallText, &SmallFace, {{3, 1, 14, 14}, {1, 0, 12, 12}, {0, 0, 11, 11}}, 1},
    {"prompt", DrawPromptText, &SmallFace, {{1, 0, 4, 2}, {0, 0, 8, 6}}, 1},
    {"medium", DrawMediumText, &MediumFace, {{4, 2, 14, 14}, {1, 1, 11, 11}, {0, 0, 12, 12}}, 1},
    {"notice", DrawNoticeText, &MediumFace, {{4, 2, 14, 14}, {1, 1, 1, 1}, {0, 0, 9, 9}}, 1},
    {"large", DrawLargeText, &LargeFace, {{5, 4, 14, 14}, {2, 2, 11, 11}, {0, 0, 12, 12}}, 3},
};

std::vector<int> Screen() {
  std::vector<int> colours;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 400; ++x) colours.push_back(GetPixel(x, y));
  return colours;
}

TEST_F(StyledText, CopiesInOrderWithTheirOffsetsColoursAndSpacing) {
  const std::string text = "Is 18#3 ok?";
  for (const Style& s : Styles) {
    Clear();
    RandSeed = 5;
    s.draw(text, 40, 30);
    const std::vector<int> styled = Screen();
    Clear();
    RandSeed = 5;
    for (const Copy& c : s.copies)
      DrawText(*s.face, text, 40 + c.dx, 30 + c.dy, c.topColour, c.bottomColour, s.spacing);
    EXPECT_EQ(styled, Screen()) << s.name;
  }
}

// The last copy lies on top: where the copies overlap, its colour shows.
TEST_F(StyledText, SmallTextHyphenShowsEveryCopy) {
  Clear();
  DrawSmallText("-", 100, 50);  // row 7, columns 0-4 of the pen
  EXPECT_EQ(Rows(100, 57, 6, 1), (std::vector<std::string>{"######"}));
  for (int x = 100; x <= 104; ++x) EXPECT_EQ(GetPixel(x, 57), 11);
  EXPECT_EQ(GetPixel(105, 57), 12);
  for (int x = 103; x <= 107; ++x) EXPECT_EQ(GetPixel(x, 58), 14);
  EXPECT_EQ(GetPixel(102, 58), 0);
}

TEST_F(StyledText, LargeSevenBackCopyAndDigitSteps) {
  Clear();
  DrawLargeText("77", 100, 50);
  // The back copy's box starts at column 105, row 65; its bottom row lies
  // below both other copies.
  const Glyph& seven = GlyphOf(LargeFace, '7');
  EXPECT_EQ(GlyphTop(seven), 11);
  int lowest = -1;
  for (int y = 60; y < 100; ++y)
    for (int x = 100; x < 160; ++x)
      if (GetPixel(x, y) == 14) lowest = std::max(lowest, y);
  EXPECT_EQ(lowest, 54 + 29);
  // The front copy of the second 7 repeats the first one 17 pixels on.
  for (int y = 61; y < 80; ++y)
    for (int x = 100; x < 117; ++x)
      if (GetPixel(x, y) == 12) {
        EXPECT_EQ(GetPixel(x + 17, y), 12) << x << "," << y;
      }
}

TEST_F(StyledText, PromptBackCopyShadesFromFourToTwo) {
  // The back copy of "I" shows in column x+2 (its bar is column 1 of the pen).
  int topOnFirst = 0, topOnLast = 0;
  const int n = 400;
  RandSeed = 8;
  for (int i = 0; i < n; ++i) {
    Clear();
    DrawPromptText("I", 100, 50);
    topOnFirst += GetPixel(102, 52) == 4;
    topOnLast += GetPixel(102, 59) == 4;
    EXPECT_TRUE(GetPixel(101, 52) == 8 || GetPixel(101, 52) == 6);
  }
  EXPECT_NEAR(topOnFirst / double(n), 0.9, 0.06);
  EXPECT_NEAR(topOnLast / double(n), 0.2, 0.08);
}

}  // namespace
