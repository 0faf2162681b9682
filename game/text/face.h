// A face: a table of glyphs and the rules for the pen that go with it.
#pragma once
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

// One glyph is one to three glyph strings. The first holds four header
// characters (left, top, right, bottom, each as its byte minus 'a') and the
// first cells; the others hold further cells only, continuing row by row.
// A glyph whose first string is empty means the face has no glyph there.
struct Glyph {
  std::string_view Strings[3];
  constexpr bool Present() const { return !Strings[0].empty(); }
};

using GlyphTable = std::array<Glyph, 256>;

constexpr GlyphTable MakeGlyphTable(std::initializer_list<std::pair<unsigned char, Glyph>> glyphs) {
  GlyphTable table{};
  for (const auto& [character, glyph] : glyphs) table[character] = glyph;
  return table;
}

// What the pen does at a character the face has no glyph for.
enum class MissingGlyph {
  PenStays,            // nothing drawn, no room taken
  PenTakesPreviousBox  // moves as if it were the previous glyph of the same text
};

constexpr int NoSpaceAdvance = -1;  // the space is looked up like any other character

struct Face {
  int ShadeRange;    // rows over which the top colour thins out
  int DigitAdvance;  // fixed pen step of "0".."9", whatever their width
  int SpaceAdvance;  // pen step of a space, or NoSpaceAdvance
  MissingGlyph Missing;
  const GlyphTable* Glyphs;
};

// Header numbers of a glyph string: each byte minus 'a' (so values past 25
// use the bytes after 'z', including non-ASCII ones).
constexpr int HeaderNumber(std::string_view glyphString, int position) {
  return static_cast<unsigned char>(glyphString[position]) - 'a';
}
constexpr int GlyphLeft(const Glyph& g) { return HeaderNumber(g.Strings[0], 0); }
constexpr int GlyphTop(const Glyph& g) { return HeaderNumber(g.Strings[0], 1); }
constexpr int GlyphRight(const Glyph& g) { return HeaderNumber(g.Strings[0], 2); }
constexpr int GlyphBottom(const Glyph& g) { return HeaderNumber(g.Strings[0], 3); }
constexpr int HeaderLength = 4;
