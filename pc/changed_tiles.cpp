/*
 * Gathers what drawing changed: a tile map, a count of pixels put alone and a flag for other
 * drawing, which are all reset together when the map is taken.
 */
#include "pc/changed_tiles.h"

#include "pc/reset.h"

namespace {
TileMap changed;
int plotted = 0;              // pixels put alone that changed
bool drawnOtherwise = false;  // a fill or a picture changed a pixel
}  // namespace

void ResetChangedTiles() {
  changed.Clear();
  plotted = 0;
  drawnOtherwise = false;
}

TileMap TakeChangedTiles() {
  TileMap taken = changed;
  ResetChangedTiles();
  return taken;
}

bool TilesChanged() { return !changed.Empty(); }

int ChangedTileCount() { return changed.Count(); }

bool OnlyFewPixelsChanged(int most) { return !drawnOtherwise && plotted <= most; }

void MarkPlottedPixel(int x, int y) {
  changed.Mark(x / ChangedTileSize, y / ChangedTileSize);
  // Counts changes, not distinct pixels: one pixel changed twice adds two.
  ++plotted;
}

void MarkTileOfPixel(int x, int y) {
  changed.Mark(x / ChangedTileSize, y / ChangedTileSize);
  drawnOtherwise = true;
}

void MarkTilesInRow(int tileRow, uint64_t columns) {
  changed.rows[tileRow] |= columns;
  // An empty mask leaves the flag as it was.
  drawnOtherwise = drawnOtherwise || columns != 0;
}
