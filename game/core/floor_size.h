// The floor's width as the tile code uses it: 4 to 25 whatever BoardSize says.
// Never wider than TileLayers holds, so no tile number can pass 625; never
// narrower than the first level, so a damaged player record (a stored level of
// 0 or less would divide by zero, 1 would leave no tile to ask for) cannot
// crash or hang the game.
#pragma once
#include "game/core/state.h"

constexpr int MinBoardSize = 4;

// The floor a board size (or a stored level) is played on.
inline int FloorSizeFor(int size) {
  if (size < MinBoardSize) return MinBoardSize;
  return size < MaxBoardSize ? size : MaxBoardSize;
}

inline int FloorSize() { return FloorSizeFor(BoardSize); }
