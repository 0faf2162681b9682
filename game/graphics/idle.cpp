#include "game/graphics/idle.h"

#include "game/core/state.h"
#include "game/graphics/palette.h"
#include "pc/graph.h"
#include "pc/random.h"

// The seven stored schemes differ only in colours 1..9, the tile layers.
// Colour 0 is black, 11 and 12 the text shadow and face; 10, 13, 14 and 15 are
// the bevels and the background, which ChangeColourScheme always writes afresh.
const uint8_t SchemeTable[7][16][3] = {
    {{0, 0, 0},  // scheme 0
     {12, 3, 54}, {16, 6, 52}, {20, 9, 50}, {24, 12, 48}, {28, 15, 46},
     {32, 18, 44}, {36, 21, 42}, {40, 24, 40}, {52, 27, 38},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
    {{0, 0, 0},  // scheme 1
     {27, 4, 6}, {31, 8, 8}, {35, 12, 10}, {39, 16, 12}, {43, 20, 14},
     {47, 24, 16}, {51, 28, 18}, {55, 32, 20}, {59, 36, 22},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
    {{0, 0, 0},  // scheme 2
     {27, 2, 41}, {31, 4, 39}, {35, 6, 37}, {39, 8, 35}, {43, 10, 33},
     {47, 12, 31}, {51, 14, 29}, {55, 16, 27}, {59, 18, 25},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
    {{0, 0, 0},  // scheme 3
     {16, 20, 4}, {20, 24, 6}, {24, 28, 8}, {28, 32, 10}, {32, 36, 12},
     {36, 40, 14}, {40, 44, 16}, {44, 48, 18}, {48, 52, 20},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
    {{0, 0, 0},  // scheme 4
     {12, 2, 54}, {16, 4, 52}, {20, 6, 50}, {24, 8, 48}, {28, 10, 46},
     {32, 12, 44}, {36, 14, 42}, {40, 16, 40}, {52, 24, 38},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
    {{0, 0, 0},  // scheme 5
     {32, 16, 8}, {36, 18, 9}, {40, 20, 10}, {44, 22, 11}, {48, 24, 12},
     {52, 26, 13}, {56, 28, 14}, {60, 30, 15}, {63, 32, 16},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
    {{0, 0, 0},  // scheme 6
     {55, 6, 1}, {56, 12, 2}, {57, 18, 3}, {58, 24, 4}, {59, 30, 5},
     {60, 36, 6}, {61, 42, 7}, {62, 48, 8}, {63, 54, 9},
     {63, 0, 0}, {16, 32, 40}, {28, 48, 63}, {63, 32, 14}, {63, 48, 28}, {63, 56, 42}},
};

namespace {
void SetColour(int c, int red, int green, int blue) {
  SetDacRegister(DacMap[c], uint8_t(red), uint8_t(green), uint8_t(blue));
}

void WriteScheme(int scheme) {
  for (int c = 0; c < 16; ++c)
    SetColour(c, SchemeTable[scheme][c][0], SchemeTable[scheme][c][1], SchemeTable[scheme][c][2]);
}

// An even ramp over the layer colours, bright enough to be seen.
void WriteRandomRamp() {
  int a, b, c;
  do {
    a = Random(8);
    b = Random(8);
    c = Random(8);
  } while (a + b + c < 6);
  for (int i = 1; i <= 9; ++i) SetColour(i, a * i, b * i, c * i);
}

// The neighbours an eroding colour may come from, in the order they are looked at.
constexpr int Neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool NeighbourHas(int x, int y, int colour, int i) {
  return GetPixel(x + Neighbours[i][0], y + Neighbours[i][1]) == colour;
}
}  // namespace

void ChangeColourScheme() {
  const int r = Random(20);
  if (r <= 6) {
    WriteScheme(r);
  } else {
    WriteScheme(0);
    WriteRandomRamp();
  }
  SetColour(10, 63, 0, 0);
  SetColour(13, 63, 32, 14);
  SetColour(14, 63, 48, 28);
  SetColour(15, 63, 56, 42);
}

void IdleStep() {
  if (Random(10) != 0) return;
  const int x = Random(640);
  const int y = Random(480);
  if (x >= 520 && x <= 619 && y >= 20 && y <= 119) return;  // the picture itself
  if (CurrentTile >= 0 && x >= 15 && x <= 465 && y >= 15 && y <= 465) return;  // the floor
  if (x == 0 || y == 0 || x == 639 || y == 479) PutPixel(x, y, 0);
  if (GetPixel(x, y) > 12)
    for (int i = 0; i < 4; ++i)
      if (NeighbourHas(x, y, 0, i)) PutPixel(x, y, 0);
  if (GetPixel(x, y) != 15) return;
  if (Random(1000) > 998) PutPixel(x, y, 14);
  for (int i = 0; i < 4; ++i)
    if (NeighbourHas(x, y, 14, i)) PutPixel(x, y, 14);
}
