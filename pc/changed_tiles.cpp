#include "pc/changed_tiles.h"

#include "pc/reset.h"

namespace {
TileMap changed;
}  // namespace

void ResetChangedTiles() { changed.Clear(); }

TileMap TakeChangedTiles() {
  TileMap taken = changed;
  changed.Clear();
  return taken;
}

bool TilesChanged() { return !changed.Empty(); }

int ChangedTileCount() { return changed.Count(); }

void MarkTileOfPixel(int x, int y) { changed.Mark(x / ChangedTileSize, y / ChangedTileSize); }

void MarkTilesInRow(int tileRow, uint64_t columns) { changed.rows[tileRow] |= columns; }
