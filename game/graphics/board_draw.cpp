/*
 * Paints the floor from TileLayers and the figure on top of it. DrawTile chooses by the layers
 * left between a speckled hole, which gets no number, and a bevelled tile with its number. Every
 * position comes from TileSize and BoardOffset, so DrawPlayScreen has to set these before anything
 * is drawn here.
 */
#include "game/graphics/board_draw.h"

#include <string>

#include "game/core/floor_size.h"
#include "game/core/state.h"
#include "pc/floor_layout.h"
#include "pc/graph.h"
#include "pc/random.h"
#include "game/text/draw_text.h"

namespace {
constexpr int NumberShadow = 11, NumberFace = 12;
constexpr int FlashShadow = 0, FlashFace = 1;
constexpr int FigureColour = 15, FigureShadow = 1;
constexpr int FigureInnerRing = 2;  // the figure's second outline, on floors below 13

// The colours of the five pixels of each sprinkle pass over a hole.
constexpr int HoleSprinkle[5] = {12, 11, 0, 11, 0};

int TileLeft(int x) { return x * TileSize + BoardOffset; }
int TileTop(int y) { return y * TileSize + BoardOffset; }
// Tiles count from 1, row by row: on a floor of 4, column 1 of row 2 is 2 * 4 + 1 + 1 = 10.
int TileNumber(int x, int y) { return y * FloorSize() + x + 1; }

// A pixel at a random point of the tile square; the x offset is drawn first.
void PutRandomPixel(int x0, int y0, int colour) {
  // Two statements fix the order of the draws; as arguments of one call their order would be left
  // to the compiler.
  const int px = x0 + Random(uint16_t(TileSize));
  const int py = y0 + Random(uint16_t(TileSize));
  PutPixel(px, py, colour);
}

void DrawHole(int x0, int y0) {
  const int s = TileSize;
  SetFillStyle(SolidFill, 0);
  Bar(x0, y0, x0 + s - 1, y0 + s - 1);
  for (int i = 0; i < 1000; ++i)
    for (int colour : HoleSprinkle) PutRandomPixel(x0, y0, colour);
}

// The layer count itself picks three neighbouring colours: with 7 layers the edge is 7, the body 8
// and the highlight 9, just below the number colours 11 and 12.
void DrawLayers(int x0, int y0, int layers) {
  const int s = TileSize, n = FloorSize();
  SetFillStyle(SolidFill, layers + 1);
  Bar(x0, y0, x0 + s - 1, y0 + s - 1);
  const int passes = n < 13 ? 250 : 50;  // small tiles would drown in speckles
  for (int i = 0; i < passes; ++i) {
    PutRandomPixel(x0, y0, layers);
    PutRandomPixel(x0, y0, layers + 2);
  }
  SetColor(layers);
  Rectangle(x0, y0, x0 + s - 1, y0 + s - 1);
  if (n < 13) Rectangle(x0 + 1, y0 + 1, x0 + s - 2, y0 + s - 2);
  // The highlight goes over the top and left of the dark outline, so only the right and bottom
  // stay dark and the tile looks raised.
  SetColor(layers + 2);
  Line(x0, y0, x0 + s - 1, y0);
  Line(x0, y0, x0, y0 + s - 1);
  if (n < 15) {
    Line(x0 + 1, y0 + 1, x0 + s - 2, y0 + 1);
    Line(x0 + 1, y0 + 1, x0 + 1, y0 + s - 2);
  }
}
}  // namespace

void DrawTile(int x, int y) {
  const int layers = TileLayers[TileNumber(x, y)];
  if (layers < 1) {
    DrawHole(TileLeft(x), TileTop(y));
    return;
  }
  DrawLayers(TileLeft(x), TileTop(y), layers);
  DrawTileNumber(x, y, NumberShadow, NumberFace);
}

void DrawTileNumber(int x, int y, int shadowColour, int digitColour) {
  const int k = TileNumber(x, y);
  const int half = TileSize / 2;
  NumberText = std::to_string(k);
  const bool medium = FloorSize() < 15;
  int tx, ty;
  if (medium) {
    // Longer numbers start further left to stay centred: tile 100 with TileSize 45 starts 22 - 6 -
    // 4 - 6 = 6 pixels in.
    tx = TileLeft(x) + half - 6 - (k > 9 ? 4 : 0) - (k > 99 ? 6 : 0);
    ty = TileTop(y) + half - 12;
  } else {
    tx = TileLeft(x) + half - 2 - (k > 9 ? 2 : 0) - (k > 99 ? 3 : 0);
    ty = TileTop(y) + half - 6;
  }
  const Face& face = medium ? MediumFace : SmallFace;
  // The shadow goes first, one pixel right and down, so that the face covers it.
  DrawText(face, NumberText, tx + 1, ty + 1, shadowColour, shadowColour, 0);
  DrawText(face, NumberText, tx, ty, digitColour, digitColour, 0);
}

void FlashTile(int x, int y) { DrawTileNumber(x, y, FlashShadow, FlashFace); }

void DrawFigure() {
  const int x0 = TileLeft(PlayerX), y0 = TileTop(PlayerY), s = TileSize;
  const int i = FigureInnerRing;
  DrawTileNumber(PlayerX, PlayerY, FigureShadow, FigureColour);
  SetColor(FigureColour);
  Rectangle(x0, y0, x0 + s - 1, y0 + s - 1);
  if (FloorSize() < 13) Rectangle(x0 + i, y0 + i, x0 + s - 1 - i, y0 + s - 1 - i);
}

FloorLayout FloorAsDrawn() {
  FloorLayout f{FloorSize(), TileSize, BoardOffset, {}};
  f.colours.firstLayer = 1;
  f.colours.lastLayer = 9;  // layers 1..7 use colours L, L + 1 and L + 2
  f.colours.numberShadow = NumberShadow;
  f.colours.numberFace = NumberFace;
  f.colours.flashShadow = FlashShadow;
  f.colours.flashFace = FlashFace;
  f.colours.figure = FigureColour;
  f.colours.figureRingInsets[0] = 0;
  // -1 stands for no second ring; the limit of 13 must match the one in DrawFigure.
  f.colours.figureRingInsets[1] = FloorSize() < 13 ? FigureInnerRing : -1;
  return f;
}
