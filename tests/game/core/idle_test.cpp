// The colour schemes and the idle animation's erosion of the background.
#include <array>
#include <set>

#include "floor_fixture.h"
#include "game/graphics/idle.h"
#include "game/graphics/palette.h"
#include "pc/screen.h"
#include "pc/vga.h"

namespace {
using Idle = FloorTest;

// Returns the components as an array so that a whole colour can be compared in one assertion and
// also indexed by component.
std::array<int, 3> Shown(int colour) {
  const DacColour c = ShownColour(colour);
  return {c.r, c.g, c.b};
}

// Runs the scheme change from 2000 seeds and sorts each result by its colours 1 and 9: a match
// with a stored pair is checked against SchemeTable, anything else has to be an even ramp.
TEST_F(Idle, ASchemeIsAStoredOneOrAnEvenRampAndTheFixedColoursAlwaysFollow) {
  // Colour 1 and colour 9 of each stored scheme.
  const std::array<int, 3> stored[7][2] = {
      {{12, 3, 54}, {52, 27, 38}}, {{27, 4, 6}, {59, 36, 22}},  {{27, 2, 41}, {59, 18, 25}},
      {{16, 20, 4}, {48, 52, 20}}, {{12, 2, 54}, {52, 24, 38}}, {{32, 16, 8}, {63, 32, 16}},
      {{55, 6, 1}, {63, 54, 9}}};
  std::set<int> schemesSeen;
  int ramps = 0;
  for (int seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE(seed);
    RandSeed = uint32_t(seed);
    ChangeColourScheme();
    ASSERT_EQ(Shown(0), (std::array<int, 3>{0, 0, 0}));
    ASSERT_EQ(Shown(10), (std::array<int, 3>{63, 0, 0}));
    ASSERT_EQ(Shown(11), (std::array<int, 3>{16, 32, 40}));
    ASSERT_EQ(Shown(12), (std::array<int, 3>{28, 48, 63}));
    ASSERT_EQ(Shown(13), (std::array<int, 3>{63, 32, 14}));
    ASSERT_EQ(Shown(14), (std::array<int, 3>{63, 48, 28}));
    ASSERT_EQ(Shown(15), (std::array<int, 3>{63, 56, 42}));
    // Stays -1 when no stored pair matches. A valid ramp can't match by accident, because its
    // colour 1 has no component above 7 and each stored colour 1 has one.
    int scheme = -1;
    for (int s = 0; s < 7; ++s)
      if (Shown(1) == stored[s][0] && Shown(9) == stored[s][1]) scheme = s;
    if (scheme >= 0) {
      schemesSeen.insert(scheme);
      for (int c = 1; c <= 9; ++c)
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Shown(c)[i], SchemeTable[scheme][c][i]) << c;
      continue;
    }
    ++ramps;
    // In a ramp colour c is c times the step, so colour 1 is the step itself. A component may be
    // at most 7 because 9 * 7 = 63 is the most a DAC component holds; a step of {2, 0, 7} ends in
    // {18, 0, 63}.
    const auto step = Shown(1);
    ASSERT_GE(step[0] + step[1] + step[2], 6) << "a dim ramp is drawn again";
    for (int c = 1; c <= 9; ++c)
      for (int i = 0; i < 3; ++i) {
        ASSERT_LE(step[i], 7);
        ASSERT_EQ(Shown(c)[i], step[i] * c) << "colour " << c;
      }
  }
  EXPECT_EQ(schemesSeen.size(), 7u);
  // 13 draws in 20 make a ramp.
  EXPECT_GT(ramps, 1150);
  // 13 in 20 of 2000 seeds is 1300, so the bounds leave 150 on either side.
  EXPECT_LT(ramps, 1450);
}

TEST_F(Idle, TheStoredSchemesHaveTheLayerRampsOfTheirOwn) {
  // Spot checks of the table: the middle colour of every scheme.
  const std::array<int, 3> fifth[7] = {{28, 15, 46}, {43, 20, 14}, {43, 10, 33}, {32, 36, 12},
                                       {28, 10, 46}, {48, 24, 12}, {59, 30, 5}};
  // The seed test compares the screen with this same table, so a wrong entry between colours 1 and
  // 9 would pass there; the literals here pin colour 5 independently.
  for (int s = 0; s < 7; ++s) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SchemeTable[s][5][i], fifth[s][i]) << s;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SchemeTable[s][0][i], 0);
  }
}

// A screen with every colour scattered over it, and black and colour 14 seeds
// next to colour 15, so that the animation has something to do everywhere.
void PaintTestScreen() {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Blocks of 3 x 3 pixels run through 23 cells, and each row of blocks starts 7 cells further
      // on. Cells 0 to 15 are their own colour, 16 to 19 become 15 and 20 to 22 become 13: at y =
      // 0, x = 48 gives cell 16, colour 15.
      const int cell = (x / 3 + y / 3 * 7) % 23;
      PutPixel(x, y, cell < 16 ? cell : (cell < 20 ? 15 : 13));
    }
}

// Copies the pixels, so a picture taken before the idle steps is not changed by them.
std::vector<uint8_t> Screen() {
  const uint8_t* p = ScreenPixels();
  return std::vector<uint8_t>(p, p + 640 * 480);
}

TEST_F(Idle, ErosionTurnsOnlyColours13To15AndTheOuterRingAndSparesThePicture) {
  for (int tile : {-1, 1}) {
    SCOPED_TRACE("CurrentTile " + std::to_string(tile));
    CurrentTile = int16_t(tile);
    PaintTestScreen();
    const auto before = Screen();
    RandSeed = 3;
    // About ten steps for each of the 307200 pixels.
    for (int i = 0; i < 3000000; ++i) IdleStep();
    const auto after = Screen();
    int changed = 0, changedOnFloor = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int was = before[y * 640 + x], now = after[y * 640 + x];
        if (was == now) continue;
        ++changed;
        const bool ring = x == 0 || y == 0 || x == 639 || y == 479;
        ASSERT_FALSE(x >= 520 && x <= 619 && y >= 20 && y <= 119) << x << "," << y;
        // Ring pixels may start with any colour but can only end black. Inside, a changed pixel
        // must have been 13, 14 or 15. Only the end states are compared, so one that went from 15
        // through 14 to black passes as well.
        if (ring) {
          ASSERT_EQ(now, 0) << x << "," << y;
        } else {
          ASSERT_GE(was, 13) << x << "," << y;
          ASSERT_TRUE(now == 0 || (was == 15 && now == 14)) << x << "," << y;
        }
        changedOnFloor += x >= 15 && x <= 465 && y >= 15 && y <= 465;
      }
    EXPECT_GT(changed, 3000);
    if (tile < 0)
      EXPECT_GT(changedOnFloor, 1000) << "no floor: its area erodes too";
    else
      EXPECT_EQ(changedOnFloor, 0) << "the floor is spared";
  }
}

TEST_F(Idle, BlackCreepsInFromTheEdgeAndColour14SpreadsThroughTheBackground) {
  CurrentTile = -1;
  SetFillStyle(SolidFill, 15);
  // With the whole screen in colour 15, black or 14 found later can only come from the idle steps.
  Bar(0, 0, 639, 479);
  RandSeed = 11;
  for (int i = 0; i < 4000000; ++i) IdleStep();
  int black = 0, fourteen = 0, outerBlack = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int c = GetPixel(x, y);
      black += c == 0;
      fourteen += c == 14;
      outerBlack += c == 0 && (x == 0 || y == 0 || x == 639 || y == 479);
    }
  EXPECT_GT(outerBlack, 500);
  // The ring's black pixels are counted in both totals, so a larger total needs at least one black
  // pixel further in.
  EXPECT_GT(black, outerBlack) << "black reaches inside the ring";
  EXPECT_GT(fourteen, 0);
}
}  // namespace
