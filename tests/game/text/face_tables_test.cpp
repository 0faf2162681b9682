// The three faces hold exactly the glyphs and boxes the screens are laid out for.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/text/text_screen.h"

namespace {

// The box one or more glyphs must have. The four numbers are columns and rows counted from the pen
// position with both ends included, so a box is right - left + 1 wide and bottom - top + 1 high.
// EveryGlyphHasItsBoxAndCellCount compares them with the decoded header of each glyph listed in
// the row.
struct BoxRow {
  // cells counts what follows the header. It is usually width times height but cannot be derived
  // from the box, because a few glyphs stop before their last row is full.
  int left, top, right, bottom, cells;
  // Each character of this string is one glyph with this box. An escaped backslash or quote counts
  // as one character, which matters for the totals checked against the glyph counts.
  const char* characters;
};

// Here every box is completely filled: "A" spans columns 0-4 and rows 2-9, so 5 x 8 = 40 cells.
// Capitals end on row 9, while "gpqy" and "j" run down to row 11.
const BoxRow SmallBoxes[] = {
    // left, top, right, bottom, cells, characters
    {0, 2, 4, 9, 40, "ABHKNPRSTVXYZbdhk?"},
    {0, 2, 5, 9, 48, "CDGOQU%"},
    {0, 2, 3, 9, 32, "EFL/\\"},
    {1, 2, 1, 9, 8, "Iil!"},
    {0, 2, 2, 9, 24, "Jf"},
    {0, 2, 6, 9, 56, "MW"},
    {0, 5, 4, 9, 25, "acenoruvxz*+"},
    {0, 5, 4, 11, 35, "gpqy"},
    {0, 2, 1, 11, 20, "j"},
    {0, 5, 6, 9, 35, "mw"},
    {0, 5, 3, 9, 20, "s"},
    {0, 3, 2, 9, 21, "t"},
    {0, 4, 3, 9, 24, "02356789"},
    {1, 4, 2, 9, 12, "1"},
    {0, 4, 4, 9, 30, "4"},
    {0, 2, 4, 3, 10, "\""},
    {0, 3, 5, 9, 42, "&"},
    {0, 2, 1, 3, 4, "'"},
    {0, 2, 1, 9, 16, "()"},
    {0, 9, 1, 10, 4, ","},
    {0, 7, 4, 7, 5, "-"},
    {1, 9, 1, 9, 1, "."},
    {1, 5, 1, 9, 5, ":"},
    {0, 5, 1, 10, 12, ";"},
    {0, 6, 4, 8, 15, "="},
    {1, 5, 3, 9, 15, ">"},
    {0, 2, 2, 3, 6, "^"},
    {0, 1, 5, 4, 24, "~"},
};
// Only "#" falls short of its box: 6 columns by 10 rows would be 60 cells, but it has 58. The
// largest glyph, "W", has 15 x 16 = 240 cells, which with the header still fits in one string.
const BoxRow MediumBoxes[] = {
    // left, top, right, bottom, cells, characters
    {0, 4, 10, 19, 176, "AKVXk"},
    {0, 4, 9, 19, 160, "BHNPRSTYbdh?"},
    {0, 4, 11, 19, 192, "CDGU"},
    {0, 4, 7, 19, 128, "EFL\\"},
    {2, 4, 3, 19, 32, "I!"},
    {0, 4, 5, 19, 96, "Jf"},
    {0, 4, 12, 19, 208, "MOQ%"},
    {0, 4, 14, 19, 240, "W"},
    {0, 4, 8, 19, 144, "Z/"},
    {0, 10, 9, 19, 100, "acenoruvz+"},
    {0, 10, 9, 23, 140, "gpqy"},
    {1, 4, 2, 19, 32, "il"},
    {0, 4, 3, 23, 80, "j"},
    {0, 10, 13, 19, 140, "mw"},
    {0, 10, 7, 19, 80, "s"},
    {0, 6, 5, 19, 84, "t"},
    {0, 10, 10, 19, 110, "x"},
    {1, 8, 8, 19, 96, "02356789"},
    {3, 8, 6, 19, 48, "1"},
    {0, 8, 9, 19, 120, "4"},
    {1, 4, 9, 7, 36, "\""},
    {0, 10, 5, 19, 58, "#"},
    {0, 6, 12, 19, 182, "&"},
    {1, 4, 3, 7, 12, "'"},
    {0, 4, 3, 19, 64, "()"},
    {1, 10, 8, 19, 80, "*"},
    {1, 18, 3, 21, 12, ","},
    {0, 14, 9, 15, 20, "-"},
    {2, 18, 3, 19, 4, "."},
    {2, 10, 3, 19, 20, ":"},
    {1, 10, 3, 21, 36, ";"},
    {0, 12, 9, 17, 60, "="},
    {0, 4, 6, 7, 28, "^"},
};
// Two glyphs are shorter than their boxes: "I" has 124 cells instead of 5 x 25 = 125, and "#" has
// 195 instead of 11 x 18 = 198. Glyphs of more than 251 cells, such as "A" with 16 x 25 = 400,
// need a chain of strings.
const BoxRow LargeBoxes[] = {
    // left, top, right, bottom, cells, characters
    {0, 5, 15, 29, 400, "ABHNPRSTVXYZbdhk"},
    {0, 5, 18, 29, 475, "CDGOU%"},
    {0, 5, 12, 29, 325, "EFL"},
    {1, 5, 5, 29, 124, "I"},
    {0, 5, 9, 29, 250, "Jf"},
    {0, 5, 17, 29, 450, "K"},
    {0, 5, 21, 29, 550, "MW"},
    {0, 5, 20, 29, 525, "Q"},
    {0, 14, 15, 29, 256, "aenouv*+"},
    {0, 14, 14, 29, 240, "cr"},
    {0, 14, 15, 35, 352, "gpqy"},
    {1, 5, 4, 29, 100, "il"},
    {0, 5, 6, 35, 217, "j"},
    {0, 14, 21, 29, 352, "mw"},
    {0, 14, 12, 29, 208, "s"},
    {0, 8, 9, 29, 220, "t"},
    {0, 14, 16, 29, 272, "xz"},
    {0, 11, 12, 29, 247, "02356789"},
    {0, 11, 6, 29, 133, "1"},
    {0, 11, 16, 29, 323, "4"},
    {3, 5, 7, 29, 125, "!"},
    {2, 4, 16, 11, 120, "\""},
    {0, 12, 10, 29, 195, "#"},
    {0, 8, 18, 29, 418, "&"},
    {0, 5, 6, 29, 175, "()"},
    {2, 25, 7, 32, 48, ","},
    {0, 20, 15, 23, 64, "-"},
    {3, 25, 7, 29, 25, "."},
    {0, 5, 14, 29, 375, "/\\"},
    {3, 14, 7, 29, 80, ":"},
    {2, 14, 7, 32, 114, ";"},
    {0, 17, 15, 26, 160, "="},
    {1, 5, 15, 29, 375, "?"},
    {0, 5, 9, 11, 70, "^"},
};

// Ties a face to its expected boxes so that the same loops can check all three. count is the
// number of rows in the box table, whereas glyphs is the number of characters over all those rows.
struct FaceBoxes {
  const char* name;
  const Face* face;
  const BoxRow* rows;
  std::size_t count;
  int glyphs;
};

// The glyph totals are typed in separately from the box tables, so adding or removing a glyph
// means changing both. Medium and large have "#", which small lacks; only small has ">" and "~";
// large also has no apostrophe.
const FaceBoxes AllFaces[] = {
    {"small", &SmallFace, SmallBoxes, std::size(SmallBoxes), 83},
    {"medium", &MediumFace, MediumBoxes, std::size(MediumBoxes), 82},
    {"large", &LargeFace, LargeBoxes, std::size(LargeBoxes), 81},
};

TEST(FaceTables, EveryGlyphHasItsBoxAndCellCount) {
  for (const FaceBoxes& f : AllFaces) {
    for (std::size_t i = 0; i < f.count; ++i) {
      const BoxRow& row = f.rows[i];
      // Walks to the terminating zero, so every character sharing the row gets the full set of
      // checks.
      for (const char* c = row.characters; *c; ++c) {
        SCOPED_TRACE(std::string(f.name) + " face, glyph " + *c);
        const Glyph& g = GlyphOf(*f.face, *c);
        // An ASSERT, unlike the EXPECTs below, ends the test here, so no header or cells are read
        // from a glyph that is not there.
        ASSERT_TRUE(g.Present());
        EXPECT_EQ(GlyphLeft(g), row.left);
        EXPECT_EQ(GlyphTop(g), row.top);
        EXPECT_EQ(GlyphRight(g), row.right);
        EXPECT_EQ(GlyphBottom(g), row.bottom);
        EXPECT_EQ(Cells(g).size(), std::size_t(row.cells));
        // Finds the first cell that is neither "0" nor "1"; npos means there is none. The reader
        // would skip such a cell without plotting it, so a stray character would not show up as an
        // error on the screen.
        EXPECT_EQ(Cells(g).find_first_not_of("01"), std::string::npos);
      }
    }
  }
}

// Works in the opposite direction to the box test: it starts from the face's table and looks each
// glyph up in the list. The two counts together with the lookup also rule out a character listed
// twice, since the list would then be longer than the set of distinct glyphs found.
TEST(FaceTables, NoCharacterBeyondTheListedOnesHasAGlyph) {
  for (const FaceBoxes& f : AllFaces) {
    std::string listed;
    for (std::size_t i = 0; i < f.count; ++i) listed += f.rows[i].characters;
    // Checks the box table against the typed total before the face itself is counted, so a failure
    // here alone points at the test data.
    EXPECT_EQ(listed.size(), std::size_t(f.glyphs)) << f.name;
    int present = 0;
    // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
    // never end.
    for (int c = 0; c < 256; ++c) {
      if (!(*f.face->Glyphs)[c].Present()) continue;
      ++present;
      // Prints c as a number, since an unexpected glyph may sit at a code that has no printable
      // form.
      EXPECT_NE(listed.find(char(c)), std::string::npos) << f.name << " face has a glyph for " << c;
    }
    EXPECT_EQ(present, f.glyphs) << f.name;
  }
  // Spot checks on characters that are absent from one face, some of them present in another. They
  // go through GlyphOf, the lookup the other tests use, rather than through the table index.
  EXPECT_FALSE(GlyphOf(SmallFace, ' ').Present());
  EXPECT_FALSE(GlyphOf(SmallFace, '#').Present());
  EXPECT_FALSE(GlyphOf(MediumFace, '>').Present());
  EXPECT_FALSE(GlyphOf(MediumFace, '~').Present());
  EXPECT_FALSE(GlyphOf(LargeFace, '\'').Present());
}

// A string holds at most 255 characters: a longer glyph is a chain whose first
// string is full (header and 251 cells) and whose later strings carry the rest.
TEST(FaceTables, LongGlyphsAreChainsOfFullStrings) {
  for (const FaceBoxes& f : AllFaces) {
    for (int c = 0; c < 256; ++c) {
      const Glyph& g = (*f.face->Glyphs)[c];
      if (!g.Present()) continue;
      SCOPED_TRACE(std::string(f.name) + " face, glyph " + char(c));
      // Counts cells over the whole chain without the header, so the 251 limit below can be
      // compared with it directly: 4 + 251 = 255.
      const std::size_t cells = Cells(g).size();
      EXPECT_LE(g.Strings[0].size(), 255u);
      EXPECT_LE(g.Strings[1].size(), 255u);
      EXPECT_LE(g.Strings[2].size(), 255u);
      // Beyond 251 cells the first string has to be full. A shorter first string would mean the
      // chain was split too early, even if the cells still joined up correctly.
      if (cells > 251) {
        EXPECT_EQ(g.Strings[0].size(), 255u);
      }
      // A chain has no gaps: when the second string is empty, the third must be empty too.
      if (g.Strings[1].empty()) {
        EXPECT_TRUE(g.Strings[2].empty());
      }
    }
  }
}

TEST(FaceTables, LargeChainsSplitWhereTheyShould) {
  // Expected string lengths. first includes the four header characters; second and third are cells
  // only, and 0 stands for an unused string.
  struct Chain {
    char c;
    std::size_t first, second, third;
  };
  // "A" has 400 cells: 251 in the first string and 149 in the second. "M" and "W" have 550, split
  // 251 + 251 + 48, and "Q" has 525, split 251 + 251 + 23. The later strings here stop at 251
  // cells although they carry no header.
  for (const Chain& chain : {Chain{'A', 255, 149, 0}, Chain{'M', 255, 251, 48},
                             Chain{'W', 255, 251, 48}, Chain{'Q', 255, 251, 23}}) {
    const Glyph& g = GlyphOf(LargeFace, chain.c);
    EXPECT_EQ(g.Strings[0].size(), chain.first) << chain.c;
    EXPECT_EQ(g.Strings[1].size(), chain.second) << chain.c;
    EXPECT_EQ(g.Strings[2].size(), chain.third) << chain.c;
  }
  // Each header character is a number counted from "a" as 0, in the order left, top, right,
  // bottom. So "afp~" reads 0, 5, 15, 29, the box of "A" in LargeBoxes.
  EXPECT_EQ(GlyphOf(LargeFace, 'A').Strings[0].substr(0, 4), "afp~");
  // Numbers above 25 run past "z": the comma's bottom row 32 is 97 + 32 = 129, the byte 0x81.
  EXPECT_EQ(GlyphOf(LargeFace, ',').Strings[0].substr(0, 4), "czh\x81");
}

// A glyph's complete string, header and cells together, as it must stand in the small face.
struct SmallString {
  char c;
  const char* glyph;
};

// The first four characters give the box and the rest the cells, row by row. For "-", "aheh" means
// columns 0-4 on row 7, followed by the five set cells of that row.
const SmallString SmallStrings[] = {
    {'A', "acej0010000100010100101001010111111000110001"},
    {'B', "acej1110010010100101111010001100011000111110"},
    {'C', "acfj001110010001100000100000100000100000010001001110"},
    {'D', "acfj111100100010100001100001100001100001100010111100"},
    {'E', "acdj11111000100011101000100010001111"},
    {'F', "acdj11111000100011101000100010001000"},
    {'G', "acfj001110010001100000100000100111100001010001001111"},
    {'H', "acej1000110001100011111110001100011000110001"},
    {'I', "bcbj11111111"},
    {'J', "accj001001001001001001001110"},
    {'K', "acej1000110010101001100011000101001001010001"},
    {'L', "acdj10001000100010001000100010001111"},
    {'M', "acgj10000011100011101010110010011000001100000110000011000001"},
    {'N', "acej1000111001101011001110001100011000110001"},
    {'O', "acfj001100010010100001100001100001100001010010001100"},
    {'P', "acej1111010001100011000111110100001000010000"},
    {'Q', "acfj001100010010100001100001100001100101010010001101"},
    {'R', "acej1111010001100011000111110100101000110001"},
    {'S', "acej0111010001100000111000001000011000101110"},
    {'T', "acej1111100100001000010000100001000010000100"},
    {'U', "acfj100001100001100001100001100001100001010011001101"},
    {'V', "acej1000110001100010101001010010100010000100"},
    {'W', "acgj10000011000001100000101010100101010010101000101000010100"},
    {'X', "acej1000101010010100010000100010100101010001"},
    {'Y', "acej1000110001010100101000100001000010000100"},
    {'Z', "acej1111100010000100010000100010000100011111"},
    {'a', "afej0111110001100011000101111"},
    {'b', "acej1000010000100001111010001100011000111110"},
    {'c', "afej0111010001100001000101110"},
    {'d', "acej0000100001000010111110001100011000101111"},
    {'e', "afej0111010001111111000001110"},
    {'f', "accj001010010111010010010010"},
    {'g', "afel01111100011000110001011110000100110"},
    {'h', "acej1000010000100001111010001100011000110001"},
    {'i', "bcbj10011111"},
    {'j', "acbl01000001010101010110"},
    {'k', "acej1000010000100001001010100111001001010001"},
    {'l', "bcbj11111111"},
    {'m', "afgj11101101001001100100110010011001001"},
    {'n', "afej1011011001100011000110001"},
    {'o', "afej0111010001100011000101110"},
    {'p', "afel11110100011000110001111101000010000"},
    {'q', "afel01111100011000110001011110000100001"},
    {'r', "afej1011011001100001000010000"},
    {'s', "afdj01101000011000011110"},
    {'t', "adcj010010111010010010001"},
    {'u', "afej1000110001100011001101101"},
    {'v', "afej1000110001010100101000100"},
    {'w', "afgj10000011000001010101001010100010100"},
    {'x', "afej1000101010001000101010001"},
    {'y', "afel10001100010101001010001000010001000"},
    {'z', "afej1111100010001000100011111"},
    {'0', "aedj011010011001100110010110"},
    {'1', "becj011101010101"},
    {'2', "aedj011010010001001001001111"},
    {'3', "aedj111100010010000110010110"},
    {'4', "aeej000100011001010100101111100010"},
    {'5', "aedj111010001110000110010110"},
    {'6', "aedj011010001110100110010110"},
    {'7', "aedj111100010010001001000100"},
    {'8', "aedj011010010110100110010110"},
    {'9', "aedj011010011001011100010110"},
    {'!', "bcbj11111001"},
    {'"', "aced0100110010"},
    {'%', "acfj010010101010010100000100001000001010010101010010"},
    {'&', "adfj001000010100011100100011100010100010011101"},
    {'\'', "acbd0110"},
    {'(', "acbj0101101010100101"},
    {')', "acbj1010010101011010"},
    {'*', "afej0010010101011101010100100"},
    {'+', "afej0010000100111110010000100"},
    {',', "ajbk0110"},
    {'-', "aheh11111"},
    {'.', "bjbj1"},
    {'/', "acdj00010001001000100100010010001000"},
    {':', "bfbj10001"},
    {';', "afbk010000000110"},
    {'=', "agei111110000011111"},
    {'>', "bfdj100010001010100"},
    {'?', "acej0111010001000010001000100000000000000100"},
    {'\\', "acdj10001000010001000010001000010001"},
    {'^', "accd010101"},
    {'~', "abfe100100110110100101010101"},
};

TEST(FaceTables, SmallFaceStringsByteForByte) {
  // Ties the table's length to the small face's glyph total, so a row dropped from it is noticed
  // instead of leaving that glyph unchecked.
  ASSERT_EQ(std::size(SmallStrings), 83u);
  for (const SmallString& s : SmallStrings) {
    const Glyph& g = GlyphOf(SmallFace, s.c);
    EXPECT_EQ(g.Strings[0], s.glyph) << s.c;
    // The largest small glyphs, "M" and "W", have 56 cells, 60 characters with the header, so a
    // second string is never needed.
    EXPECT_TRUE(g.Strings[1].empty()) << s.c;
  }
  // "I" and "l" are one glyph, not two equal ones.
  EXPECT_EQ(GlyphOf(SmallFace, 'I').Strings[0].data(), GlyphOf(SmallFace, 'l').Strings[0].data());
}

}  // namespace
