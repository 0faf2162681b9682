#include "game/text/draw_text.h"

#include "pc/graph.h"
#include "pc/random.h"

namespace {

// A small-face text that starts with a character the face lacks (a name may
// begin with a space) has no previous glyph to measure; it steps as if that
// glyph had the box of the small letters (right number 4), a space's usual width.
constexpr int RightBeforeFirstGlyph = 4;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Walks the glyph's cells row by row over all its strings and plots the set
// ones. The bottom number is not read: the rows follow from the cell count.
void DrawGlyph(const Glyph& glyph, int x, int y, int shadeRange, int topColour, int bottomColour) {
  const int x0 = x + GlyphLeft(glyph);
  const int y0 = y + GlyphTop(glyph);
  const int x1 = x + GlyphRight(glyph);
  int column = x0;
  int row = y0;
  for (int part = 0; part < 3; ++part) {
    std::string_view cells = glyph.Strings[part];
    if (part == 0) cells.remove_prefix(HeaderLength);
    for (char cell : cells) {
      if (cell == '1') {
        const int shade = Random(shadeRange);
        PutPixel(column, row, row - y0 < shade ? topColour : bottomColour);
      }
      if (++column > x1) {
        column = x0;
        ++row;
      }
    }
  }
}

}  // namespace

void DrawText(const Face& face, const std::string& text, int x, int y,
              int topColour, int bottomColour, int spacing) {
  int previousRight = RightBeforeFirstGlyph;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ' && face.SpaceAdvance != NoSpaceAdvance) {
      x += face.SpaceAdvance + spacing;
      continue;
    }
    const Glyph& glyph = (*face.Glyphs)[c];
    if (!glyph.Present()) {
      if (face.Missing == MissingGlyph::PenTakesPreviousBox) x += previousRight + 1 + spacing;
      continue;
    }
    DrawGlyph(glyph, x, y, face.ShadeRange, topColour, bottomColour);
    previousRight = GlyphRight(glyph);
    x += (IsDigit(c) ? face.DigitAdvance : previousRight + 1) + spacing;
  }
}
