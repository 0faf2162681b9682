// The screen in tiles of 16 x 16 pixels, and which of them changed: a tile is
// marked when a drawing call changes the value of one of its pixels (writing
// what is already there marks nothing). A host reads and clears the map once
// a frame and sends the window only those tiles.
#pragma once
#include <cstdint>

#include "pc/graph.h"

constexpr int ChangedTileSize = 16;
constexpr int TileColumns = ScreenWidth / ChangedTileSize;  // 40
constexpr int TileRows = ScreenHeight / ChangedTileSize;    // 30
static_assert(TileColumns <= 64, "a tile row is one 64-bit word");

struct TileMap {
  uint64_t rows[TileRows] = {};  // bit c of rows[r]: the tile in column c of tile row r

  bool Empty() const {
    for (uint64_t r : rows)
      if (r) return false;
    return true;
  }
  bool Has(int column, int row) const { return (rows[row] >> column) & 1; }
  int Count() const {
    int n = 0;
    for (uint64_t r : rows) n += __builtin_popcountll(r);
    return n;
  }
  void Mark(int column, int row) { rows[row] |= uint64_t(1) << column; }
  void MarkAll() {
    for (uint64_t& r : rows) r = (uint64_t(1) << TileColumns) - 1;
  }
  void Clear() { *this = TileMap{}; }
  TileMap& operator|=(const TileMap& other) {
    for (int r = 0; r < TileRows; ++r) rows[r] |= other.rows[r];
    return *this;
  }
  bool operator==(const TileMap&) const = default;

  // Each run of neighbouring marked tiles in a tile row, as a rectangle in
  // screen pixels: f(x, y, width, height).
  template <class F>
  void ForEachRun(F f) const {
    for (int r = 0; r < TileRows; ++r)
      for (int c = 0; c < TileColumns;) {
        if (!Has(c, r)) {
          ++c;
          continue;
        }
        const int first = c;
        while (c < TileColumns && Has(c, r)) ++c;
        f(first * ChangedTileSize, r * ChangedTileSize, (c - first) * ChangedTileSize,
          ChangedTileSize);
      }
  }
};

// Host side: the tiles changed since the last call, and the map cleared.
TileMap TakeChangedTiles();
// Whether any tile changed since the last TakeChangedTiles (the map kept).
bool TilesChanged();
// How many tiles changed since the last TakeChangedTiles (the map kept).
int ChangedTileCount();
// Whether every change since the last TakeChangedTiles was a pixel put on its
// own (a PutPixel, or a line's or a rectangle's pixels), no more than `most`
// of them changed: the idle animation's way, not a bar's or a picture's.
bool OnlyFewPixelsChanged(int most);

// Drawing side (pc/graph.cpp): pixel coordinates on the screen. A pixel put
// alone, and the tile of a pixel a fill or a picture changed.
void MarkPlottedPixel(int x, int y);
void MarkTileOfPixel(int x, int y);
// The tiles of one tile row whose bits are set in columns.
void MarkTilesInRow(int tileRow, uint64_t columns);
