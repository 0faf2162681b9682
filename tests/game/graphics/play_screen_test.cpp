// The play screen as drawn: frame, panels, the board border, tiles by their
// layers, holes, tile numbers and the figure, checked on a dump of the screen.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "game/core/questions.h"
#include "game/core/floor_fixture.h"
#include "game/graphics/idle.h"
#include "hosts/common/screen_shot.h"
#include "game/text/draw_text.h"

namespace {
// A headless dump: 640 x 480 colour numbers, then the 16 colours shown.
struct Dump {
  std::vector<uint8_t> bytes;
  // An unreadable file leaves bytes empty, and At and Colour index without a check, so a test
  // asserts the size first.
  explicit Dump(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int At(int x, int y) const { return bytes[size_t(y) * 640 + x]; }
  std::array<int, 3> Colour(int c) const {
    // The colours follow the 307200 pixel bytes, three bytes each, so colour 10 starts at byte
    // 307230.
    const size_t at = 640 * 480 + 3 * size_t(c);
    return {bytes[at], bytes[at + 1], bytes[at + 2]};
  }
};

// Every pixel of the one-pixel ring (x1,y1)-(x2,y2) has the colour.
template <typename PixelAt>
void ExpectRing(PixelAt at, int x1, int y1, int x2, int y2, int colour) {
  // Mismatches are counted so that a bad ring gives one failure and not one per pixel. With x1 ==
  // x2 or y1 == y2 the ring shrinks to a line, which is how single edges are checked.
  int wrong = 0;
  for (int x = x1; x <= x2; ++x) wrong += (at(x, y1) != colour) + (at(x, y2) != colour);
  for (int y = y1; y <= y2; ++y) wrong += (at(x1, y) != colour) + (at(x2, y) != colour);
  EXPECT_EQ(wrong, 0) << "ring (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") colour " << colour;
}

auto Screen = [](int x, int y) { return GetPixel(x, y); };

// The cells a text sets, relative to where it is drawn, taken from a drawing
// on a cleared screen.
std::set<std::pair<int, int>> TextCells(const Face& face, const std::string& text) {
  // Clears the whole screen, so call it before drawing what is to be tested. Only pixels of colour
  // 12 within (250,150)-(399,299) are collected; the text has to fit there.
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, 639, 479);
  DrawText(face, text, 300, 200, 12, 12, 0);
  std::set<std::pair<int, int>> cells;
  for (int y = 150; y < 300; ++y)
    for (int x = 250; x < 400; ++x)
      if (GetPixel(x, y) == 12) cells.insert({x - 300, y - 200});
  return cells;
}

// The text's digits in one colour at (x,y) and its shadow one pixel down-right.
void ExpectNumberAt(const std::set<std::pair<int, int>>& cells, int x, int y, int digit, int shadow) {
  // With no cells the loop below would check nothing and pass.
  ASSERT_FALSE(cells.empty());
  int wrongDigits = 0, wrongShadow = 0;
  for (auto [dx, dy] : cells) {
    wrongDigits += GetPixel(x + dx, y + dy) != digit;
    // Where a digit cell also lies one down-right, the digit covers the shadow, so the shadow is
    // tested only outside the digits.
    if (!cells.count({dx + 1, dy + 1})) wrongShadow += GetPixel(x + dx + 1, y + dy + 1) != shadow;
  }
  EXPECT_EQ(wrongDigits, 0) << "digits at " << x << "," << y;
  EXPECT_EQ(wrongShadow, 0) << "shadow at " << x + 1 << "," << y + 1;
}

using PlayScreen = FloorTest;

TEST_F(PlayScreen, TheFrameAndAPanelAreRingsAroundAColour15Inside) {
  DrawScreenFrame();
  ExpectRing(Screen, 0, 0, 639, 479, 10);
  ExpectRing(Screen, 1, 1, 638, 478, 13);
  ExpectRing(Screen, 2, 2, 637, 477, 14);
  for (int y = 3; y <= 476; ++y)
    for (int x = 3; x <= 636; ++x) ASSERT_EQ(GetPixel(x, y), 15) << x << "," << y;
  const int rings[9] = {14, 13, 10, 13, 14, 15, 14, 13, 10};
  DrawPanel(100, 100, 300, 150);
  for (int i = 0; i < 9; ++i) ExpectRing(Screen, 100 + i, 100 + i, 300 - i, 150 - i, rings[i]);
  for (int y = 109; y <= 141; ++y)
    for (int x = 109; x <= 291; ++x) ASSERT_EQ(GetPixel(x, y), 15) << x << "," << y;
}

TEST_F(PlayScreen, TheFresh4x4ScreenHasItsBorderTilesNumbersAndFigure) {
  // A fixed seed makes whatever is drawn from Random come out the same on each run.
  RandSeed = 21;
  ChangeColourScheme();
  NewFloor(4);
  // Four tiles of 112 from offset 16 cover 16..463, so the innermost border ring lies at 15 and
  // 464.
  EXPECT_EQ(TileSize, 112);
  EXPECT_EQ(BoardOffset, 16);
  const std::string file = (dir_ / "play_4x4.dump").string();
  ASSERT_TRUE(WriteScreenShot(file));
  const Dump dump(file);
  ASSERT_EQ(dump.bytes.size(), 640u * 480u + 48u);
  auto at = [&](int x, int y) { return dump.At(x, y); };

  // The board border: nine rings, 10 touching the board, 14 outermost.
  const int border[9] = {10, 13, 14, 15, 14, 13, 10, 13, 14};
  for (int k = 1; k <= 9; ++k) ExpectRing(at, 16 - k, 16 - k, 463 + k, 463 + k, border[k - 1]);
  ExpectRing(at, 7, 7, 472, 472, 14);
  ExpectRing(at, 15, 15, 464, 464, 10);
  EXPECT_EQ(dump.Colour(10), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(dump.Colour(14), (std::array<int, 3>{63, 48, 28}));

  // Tile 6 at (128,128)-(239,239): 7 layers, so filled with 8, speckled with
  // 7 and 9, outlined twice in 7 and lit with 9 along the top and the left.
  ExpectRing(at, 239, 129, 239, 239, 7);
  ExpectRing(at, 129, 239, 239, 239, 7);
  ExpectRing(at, 128, 128, 239, 128, 9);
  ExpectRing(at, 128, 128, 128, 239, 9);
  ExpectRing(at, 238, 130, 238, 238, 7);
  ExpectRing(at, 130, 238, 238, 238, 7);
  ExpectRing(at, 129, 129, 238, 129, 9);
  ExpectRing(at, 129, 129, 129, 238, 9);
  std::map<int, int> inside;
  for (int y = 130; y <= 237; ++y)
    for (int x = 130; x <= 237; ++x) ++inside[at(x, y)];
  EXPECT_GT(inside[8], 10000);
  EXPECT_GT(inside[7], 150);
  EXPECT_GT(inside[9], 150);
  // At this tile size 250 passes put one point of 7 and one of 9, 500 at the most; points that
  // coincide or fall under the number lower the count.
  EXPECT_LE(inside[7] + inside[9], 500);
  for (auto [colour, n] : inside)
    EXPECT_TRUE((colour >= 7 && colour <= 9) || colour == 11 || colour == 12) << colour;

  // The figure on tile 1: two white rectangles, the tile's own ring between them.
  ExpectRing(at, 16, 16, 127, 127, 15);
  ExpectRing(at, 18, 18, 125, 125, 15);
  ExpectRing(at, 18, 17, 125, 17, 9);
  ExpectRing(at, 126, 18, 126, 125, 7);

  // The question panel stands empty.
  const int rings[9] = {14, 13, 10, 13, 14, 15, 14, 13, 10};
  for (int i = 0; i < 9; ++i) ExpectRing(at, 480 + i, 195 + i, 629 - i, 239 - i, rings[i]);
  for (int y = 204; y <= 230; ++y)
    for (int x = 489; x <= 620; ++x) ASSERT_EQ(at(x, y), 15);
}

TEST_F(PlayScreen, TileNumbersStandWhereTheirFaceAndDigitsPutThem) {
  struct NumberCase {
    int n, tile, x, y;
    bool small;
  };
  // On 4 x 4, tile 1 starts at 16 and its digit at 66, 50 in; tile 10 starts at 128 and its digits
  // at 174, only 46 in, as the wider number begins further left.
  const NumberCase cases[] = {
      {4, 1, 66, 60, false},     {4, 10, 174, 284, false},  {12, 100, 131, 320, false},
      {14, 196, 432, 436, false}, {15, 1, 28, 24, true},     {15, 15, 446, 24, true},
      {25, 625, 449, 450, true},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("N " + std::to_string(c.n) + " tile " + std::to_string(c.tile));
    // TextCells wipes the screen, so it runs before NewFloor draws the board.
    const auto cells = TextCells(c.small ? SmallFace : MediumFace, std::to_string(c.tile));
    NewFloor(c.n);
    // Tile numbers start at 1, columns and rows at 0: tile 10 of 4 x 4 gives 9 % 4 = 1 and 9 / 4 =
    // 2.
    const int x = (c.tile - 1) % c.n, y = (c.tile - 1) / c.n;
    // A fresh floor has the figure on tile 1, which shows its number in other colours; this draws
    // the plain tile over it.
    DrawTile(x, y);
    ExpectNumberAt(cells, c.x, c.y, 12, 11);
    FlashTile(x, y);
    ExpectNumberAt(cells, c.x, c.y, 1, 0);
    PlaceFigure(c.tile);
    ExpectNumberAt(cells, c.x, c.y, 15, 1);
  }
}

TEST_F(PlayScreen, OutlinesLightEdgesAndSpecklesThinOutOnSmallTiles) {
  struct SizeCase {
    int n;
    bool doubleOutline, innerLight;
    int maxSpeckles;
  };
  // Of these sizes, 13 is the first without the second outline and with fewer speckles, and 15 the
  // first without the inner light.
  for (const SizeCase& c : {SizeCase{12, true, true, 500}, SizeCase{13, false, true, 100},
                            SizeCase{14, false, true, 100}, SizeCase{15, false, false, 100}}) {
    SCOPED_TRACE(c.n);
    NewFloor(c.n);
    const int s = TileSize, x0 = s + BoardOffset, y0 = x0;  // tile (1,1)
    int sevens = 0, nines = 0, speckles = 0, whites = 0;
    // From y0 + 2 to y0 + s - 2 there are s - 3 pixels; only a full count means an outline, since
    // stray speckles can also be 7.
    for (int y = y0 + 2; y <= y0 + s - 2; ++y) sevens += GetPixel(x0 + s - 2, y) == 7;
    for (int x = x0 + 1; x <= x0 + s - 2; ++x) nines += GetPixel(x, y0 + 1) == 9;
    for (int y = y0 + 2; y <= y0 + s - 3; ++y)
      for (int x = x0 + 2; x <= x0 + s - 3; ++x) speckles += GetPixel(x, y) == 7 || GetPixel(x, y) == 9;
    const int fx = BoardOffset;  // the figure on tile 1
    for (int x = fx + 2; x <= fx + s - 3; ++x) whites += GetPixel(x, fx + 2) == 15;
    EXPECT_EQ(sevens == s - 3, c.doubleOutline);
    EXPECT_EQ(nines == s - 2, c.innerLight);
    EXPECT_EQ(whites == s - 4, c.doubleOutline) << "the figure's inner rectangle";
    EXPECT_LE(speckles, c.maxSpeckles);
    EXPECT_GT(speckles, c.maxSpeckles / 5);
  }
}

TEST_F(PlayScreen, AHoleIsBlackSprinkledWith11And12AndHasNoNumber) {
  NewFloor(4);
  SetLayers(6, 0);
  std::map<int, int> colours;
  for (int y = 128; y <= 239; ++y)
    for (int x = 128; x <= 239; ++x) ++colours[GetPixel(x, y)];
  EXPECT_EQ(colours.size(), 3u);
  EXPECT_GT(colours[0], colours[11]);
  EXPECT_GT(colours[11], colours[12]) << "11 is put twice per pass, 12 once";
  EXPECT_GT(colours[12], 500);
  // A count below zero is treated as a hole too, so the main colour is 0.
  SetLayers(6, -3);
  EXPECT_EQ(MainColour(6), 0);
}

// The random points of a tile, drawn x first and then y, replayed from the
// same seed: the sprinkle of a hole and the speckles of a tile with layers.
TEST_F(PlayScreen, SprinkleAndSpecklesTakeTheirPointsXFirst) {
  NewFloor(4);
  const int s = 112, x0 = 128, y0 = 128;  // tile 6
  std::vector<int> expected(s * s, 0);
  RandSeed = 31;
  // Each pass puts five points in this order, and a later point overwrites an earlier one at the
  // same place, so the order decides the result.
  for (int i = 0; i < 1000; ++i)
    for (int colour : {12, 11, 0, 11, 0}) {
      // Declarators are evaluated left to right, so x is drawn before y; two calls as arguments of
      // one function would leave the order open.
      const int px = Random(s), py = Random(s);
      expected[py * s + px] = colour;
    }
  // The replay above used up part of the sequence, so the seed is set again for SetLayers to draw
  // the same numbers.
  RandSeed = 31;
  SetLayers(6, 0);
  int wrong = 0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) wrong += GetPixel(x0 + x, y0 + y) != expected[y * s + x];
  EXPECT_EQ(wrong, 0) << "hole";

  std::fill(expected.begin(), expected.end(), 3);  // two layers: filled with 3
  RandSeed = 32;
  for (int i = 0; i < 250; ++i)
    for (int colour : {2, 4}) {
      const int px = Random(s), py = Random(s);
      expected[py * s + px] = colour;
    }
  RandSeed = 32;
  SetLayers(6, 2);
  wrong = 0;
  for (int y = 2; y < s - 2; ++y)
    for (int x = 2; x < s - 2; ++x) {
      const int shown = GetPixel(x0 + x, y0 + y);
      if (shown == 11 || shown == 12) continue;  // the number
      wrong += shown != expected[y * s + x];
    }
  EXPECT_EQ(wrong, 0) << "speckles";
}

TEST_F(PlayScreen, TheQuestionStandsByItsLengthOnSmallFloorsAndAt500FromSize11) {
  struct QuestionCase {
    int n;
    const char* text;
    int x, y;
    bool large;
  };
  // The rows for sizes 4 and 10 fit x = 506 - 2 * length: 5 characters give 496, 13 give 480, 3
  // give 500. At size 11 five characters stand at 500 instead.
  const QuestionCase cases[] = {{4, "12+34", 496, 195, true}, {10, "1234567890123", 480, 195, true},
                                {10, "7+5", 500, 195, true},  {11, "12+34", 500, 205, false}};
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.text);
    BoardSize = int16_t(c.n);
    DrawPlayScreen();
    QuestionText = c.text;
    ShowQuestion();
    const auto shown = Pixels(470, 185, 639, 249);
    // Redrawing the panel wipes the question, so the second picture holds only the reference text.
    // The compared area reaches past the panel, so text spilling over its edge counts as well.
    DrawPanel(480, 195, 629, 239);
    if (c.large)
      DrawLargeText(c.text, c.x, c.y);
    else
      DrawMediumText(c.text, c.x, c.y);
    EXPECT_TRUE(Pixels(470, 185, 639, 249) == shown);
  }
}

TEST_F(PlayScreen, TheLevelAndTheKeyHintAreWrittenBelowThePanels) {
  for (int n : {4, 9}) {
    SCOPED_TRACE(n);
    BoardSize = int16_t(n);
    DrawPlayScreen();
    const auto shown = Pixels(475, 400, 636, 476);
    // 15 is the inside colour of the frame, and 636 and 476 are its last inside pixels, so the
    // wipe leaves the frame whole.
    SetFillStyle(SolidFill, 15);
    Bar(475, 400, 636, 476);
    DrawLargeText("level " + std::to_string(n - 3), 492, 405);
    DrawMediumText("F1=help Esc=quit", 480, 445);
    EXPECT_TRUE(Pixels(475, 400, 636, 476) == shown);
  }
}

// Screenshots to look at; they are left in the test's working directory.
TEST_F(PlayScreen, ScreenshotsOfAFreshAWornAndALargeFloor) {
  RandSeed = 4;
  ChangeColourScheme();
  NewFloor(4);
  AskQuestion();
  EXPECT_TRUE(WriteScreenShot("floor_fresh_4x4.png"));

  NewFloor(6);
  ThinDelay = 0;
  AnswerTile = 0;
  QuestionNumber = 0;
  AskQuestion();
  AnswerTile = 0;
  WalkUntilKeysRunOut("Right Left Right Left Right Left Right Down Left Down 3 3 6 8 8 7 4 1 2 Left Up");
  // 9, 27 and 33 divide by 3 and become holes; 17 keeps one layer.
  for (int t : {9, 17, 27, 33}) SetLayers(t, t % 3 == 0 ? 0 : 1);
  // Drawn last, so that it lies over the tiles SetLayers has just redrawn.
  DrawFigure();
  EXPECT_TRUE(WriteScreenShot("floor_worn_6x6.png"));

  NewFloor(15);
  QuestionNumber = 0;
  AskQuestion();
  EXPECT_TRUE(WriteScreenShot("floor_15x15.png"));
}
}  // namespace
