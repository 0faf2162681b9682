// Draws every glyph of the three faces at 1x and 3x, and sample texts in the
// five styles over the background colour, into one PNG:
//
//   face_sheet <out.png>
//
// Each panel is drawn with the game's own text drawing onto the emulated
// screen and copied from there into the picture, enlarged where asked.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/graph.h"
#include "hosts/common/png_write.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "game/text/draw_text.h"

namespace {

// 6-bit DAC values of a fixed palette: the text colours of the game's screens.
constexpr uint8_t Palette[16][3] = {
    {0, 0, 0},     {8, 16, 40},  {60, 36, 10}, {24, 24, 24}, {48, 18, 8},  {32, 32, 32},
    {58, 28, 8},   {42, 42, 42}, {34, 10, 4},  {18, 34, 63}, {50, 50, 50}, {16, 32, 40},
    {28, 48, 63},  {56, 50, 36}, {63, 48, 28}, {63, 56, 42}};
constexpr int Background = 15;
constexpr int Ink = 11;
constexpr int PictureWidth = 2 * ScreenWidth;  // room for a whole screen line at 2x

struct Picture {
  std::vector<uint8_t> colours;  // PictureWidth per row
  int rows = 0;
  void Grow(int extra) {
    colours.resize(std::size_t(PictureWidth) * (rows + extra), Background);
    rows += extra;
  }
};

void ClearScreen() {
  SetFillStyle(SolidFill, Background);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

// Copies the screen's top rows into the picture, enlarged, as far as it is wide.
void Take(Picture& picture, int height, int scale) {
  const uint8_t* screen = ScreenPixels();
  const int top = picture.rows;
  picture.Grow(height * scale);
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < std::min(PictureWidth, ScreenWidth * scale); ++x)
      picture.colours[std::size_t(top + y) * PictureWidth + x] =
          screen[(y / scale) * ScreenWidth + x / scale];
}

// All glyphs of a face, wrapped into lines no wider than width. Returns the height used.
int DrawGlyphSheet(const Face& face, int width, int lineHeight, int spacing) {
  int x = 2, y = 0;
  for (int c = 33; c < 256; ++c) {
    const Glyph& glyph = (*face.Glyphs)[c];
    if (!glyph.Present()) continue;
    const int advance = GlyphRight(glyph) + 1 + spacing;
    if (x + advance > width) {
      x = 2;
      y += lineHeight;
    }
    DrawText(face, std::string(1, char(c)), x, y, Ink, Ink, 0);
    x += advance;
  }
  return y + lineHeight;
}

void GlyphSheets(Picture& picture, const Face& face, int lineHeight) {
  for (int scale : {1, 3}) {
    ClearScreen();
    const int height = DrawGlyphSheet(face, std::min(ScreenWidth, PictureWidth / scale), lineHeight, 3);
    Take(picture, height, scale);
  }
}

const char* const Samples[] = {"What is your name?", "level 12", "18#3", "gamescore:",
                               "press a key...", "That is a new name."};

// The samples in one style, in one or two columns, at the given scale.
void SampleTexts(Picture& picture, void (*draw)(const std::string&, int, int), int lineHeight,
                 int columns, int scale) {
  ClearScreen();
  const int columnWidth = std::min(ScreenWidth, PictureWidth / scale) / columns;
  int y = 2;
  for (int i = 0; i < 6; i += columns) {
    for (int k = 0; k < columns; ++k) draw(Samples[i + k], 4 + k * columnWidth, y);
    y += lineHeight;
  }
  Take(picture, y, scale);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: face_sheet <out.png>\n");
    return 2;
  }
  InitGraph();
  RandSeed = 1;  // the same speckles on every run

  Picture picture;
  GlyphSheets(picture, SmallFace, 14);
  GlyphSheets(picture, MediumFace, 26);
  GlyphSheets(picture, LargeFace, 38);
  for (int scale : {1, 2}) {
    SampleTexts(picture, DrawSmallText, 14, 2, scale);
    SampleTexts(picture, DrawPromptText, 14, 2, scale);
    SampleTexts(picture, DrawMediumText, 26, 2, scale);
    SampleTexts(picture, DrawNoticeText, 26, 2, scale);
    SampleTexts(picture, DrawLargeText, 40, 1, scale);
  }

  std::vector<uint8_t> rgb;
  for (uint8_t colour : picture.colours)
    for (int k = 0; k < 3; ++k) rgb.push_back(uint8_t(Palette[colour][k] * 255 / 63));
  if (!WritePng(argv[1], PictureWidth, picture.rows, rgb.data())) {
    std::fprintf(stderr, "%s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
