// Helpers for the text tests: a freshly cleared screen and ways to read it back.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/graph.h"
#include "pc/random.h"
#include "game/text/draw_text.h"

using Pixel = std::pair<int, int>;  // x, y

class TextScreen : public ::testing::Test {
 public:
  void SetUp() override {
    InitGraph();  // all colour 0
    RandSeed = 12345;
  }
  void TearDown() override { CloseGraph(); }

  static void Clear() {
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  }

  // The rectangle's pixels as rows of "#" (any colour but 0) and ".".
  static std::vector<std::string> Rows(int x, int y, int w, int h) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int c = 0; c < w; ++c) row += GetPixel(x + c, y + r) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }

  // Every pixel not of colour 0 in the area texts are drawn in by the tests.
  static std::set<Pixel> SetPixels(int x1 = 0, int y1 = 0, int x2 = 400, int y2 = 200) {
    std::set<Pixel> pixels;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (GetPixel(x, y)) pixels.insert({x, y});
    return pixels;
  }

  // What text draws in one colour at (x, y) on a cleared screen.
  static std::set<Pixel> Drawn(const Face& face, const std::string& text, int x, int y,
                               int spacing) {
    Clear();
    DrawText(face, text, x, y, 7, 7, spacing);
    return SetPixels();
  }

  // The union of single glyphs drawn at the given pen positions.
  static std::set<Pixel> GlyphsAt(const Face& face, const std::vector<std::pair<char, int>>& pens,
                                  int y) {
    Clear();
    for (auto [c, x] : pens) DrawText(face, std::string(1, c), x, y, 7, 7, 0);
    return SetPixels();
  }
};

// The glyph's cells over all its strings, header removed.
inline std::string Cells(const Glyph& g) {
  std::string cells(g.Strings[0].substr(HeaderLength));
  cells += g.Strings[1];
  cells += g.Strings[2];
  return cells;
}

inline const Glyph& GlyphOf(const Face& face, char c) {
  return (*face.Glyphs)[static_cast<unsigned char>(c)];
}
