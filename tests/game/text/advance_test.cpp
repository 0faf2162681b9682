// How the pen moves: digits by a fixed step, other glyphs past their box,
// spaces and characters without a glyph by each face's own rule.
#include <gtest/gtest.h>

#include "tests/game/text/text_screen.h"

namespace {

using Advance = TextScreen;
constexpr int X = 100, Y = 50;

TEST_F(Advance, DigitsStepByTheFaceDigitAdvanceWhateverTheirWidth) {
  struct Case {
    const Face* face;
    int digitAdvance;
  };
  for (const Case& c : {Case{&SmallFace, 5}, Case{&MediumFace, 10}, Case{&LargeFace, 14}}) {
    for (int spacing : {0, 3}) {
      std::vector<std::pair<char, int>> pens;
      for (int i = 0; i < 10; ++i) pens.push_back({char('0' + i), X + i * (c.digitAdvance + spacing)});
      pens.push_back({'4', X + 10 * (c.digitAdvance + spacing)});
      EXPECT_EQ(Drawn(*c.face, "01234567894", X, Y, spacing), GlyphsAt(*c.face, pens, Y))
          << "digit advance " << c.digitAdvance << ", spacing " << spacing;
    }
  }
}

TEST_F(Advance, OtherGlyphsStepPastTheirLastColumn) {
  // Small "A" has right number 4, "i" 1; large "W" 21.
  EXPECT_EQ(Drawn(SmallFace, "Aia", X, Y, 1), GlyphsAt(SmallFace, {{'A', X}, {'i', X + 6}, {'a', X + 9}}, Y));
  EXPECT_EQ(Drawn(LargeFace, "W1W", X, Y, 3),
            GlyphsAt(LargeFace, {{'W', X}, {'1', X + 25}, {'W', X + 25 + 17}}, Y));
}

// The small face has no space: the pen moves as if the character had the box
// of the glyph before it, digits included.
TEST_F(Advance, SmallFaceSpaceTakesTheBoxOfThePreviousGlyph) {
  struct Case {
    char previous;
    int afterPrevious;  // the previous glyph's own step with spacing 1
    int space;
  };
  for (const Case& c : {Case{'e', 6, 6}, Case{'l', 3, 3}, Case{'i', 3, 3}, Case{'m', 8, 8},
                        Case{'w', 8, 8}, Case{'~', 7, 7}, Case{'2', 6, 5}}) {
    const std::string text = std::string(1, c.previous) + " a";
    EXPECT_EQ(Drawn(SmallFace, text, X, Y, 1),
              GlyphsAt(SmallFace, {{c.previous, X}, {'a', X + c.afterPrevious + c.space}}, Y))
        << "space after " << c.previous;
  }
}

TEST_F(Advance, SmallFaceMissingGlyphsAllStepLikeASpace) {
  // "#" and the byte 200 have no small glyph either; two in a row both take "m"'s box.
  EXPECT_EQ(Drawn(SmallFace, "m#\310a", X, Y, 1), GlyphsAt(SmallFace, {{'m', X}, {'a', X + 24}}, Y));
}

TEST_F(Advance, SmallFaceTextStartingWithoutAGlyphStepsAsASmallLetter) {
  EXPECT_EQ(Drawn(SmallFace, " a", X, Y, 1), GlyphsAt(SmallFace, {{'a', X + 6}}, Y));
  EXPECT_EQ(Drawn(SmallFace, "  a", X, Y, 0), GlyphsAt(SmallFace, {{'a', X + 10}}, Y));
}

TEST_F(Advance, SpacesOfTheMediumAndLargeFaces) {
  EXPECT_EQ(Drawn(MediumFace, "a  b", X, Y, 1),
            GlyphsAt(MediumFace, {{'a', X}, {'b', X + 11 + 2 * 7}}, Y));
  EXPECT_EQ(Drawn(LargeFace, " a", X, Y, 3), GlyphsAt(LargeFace, {{'a', X + 15}}, Y));
}

TEST_F(Advance, MediumAndLargeMissingGlyphsTakeNoRoom) {
  EXPECT_EQ(Drawn(MediumFace, "a~b>c", X, Y, 1), Drawn(MediumFace, "abc", X, Y, 1));
  EXPECT_EQ(Drawn(LargeFace, "O'Neil", X, Y, 3), Drawn(LargeFace, "ONeil", X, Y, 3));
  EXPECT_EQ(Drawn(LargeFace, "\'", X, Y, 3), std::set<Pixel>{});
}

TEST_F(Advance, EmptyTextDrawsNothingAndDrawsNoRandomNumber) {
  RandSeed = 777;
  EXPECT_EQ(Drawn(LargeFace, "", X, Y, 3), std::set<Pixel>{});
  EXPECT_EQ(RandSeed, 777u);
}

TEST_F(Advance, LargeCapitalsAndSmallCapitalsSitOnTheirRows) {
  const std::set<Pixel> large = Drawn(LargeFace, "HE", X, Y, 3);
  const std::set<Pixel> small = Drawn(SmallFace, "HE", X, Y, 1);
  auto rows = [](const std::set<Pixel>& pixels) {
    int top = 1000, bottom = -1;
    for (auto [x, y] : pixels) top = std::min(top, y), bottom = std::max(bottom, y);
    return std::pair{top, bottom};
  };
  EXPECT_EQ(rows(large), (std::pair{Y + 5, Y + 29}));
  EXPECT_EQ(rows(small), (std::pair{Y + 2, Y + 9}));
}

}  // namespace
