// The floor's width as the tile code uses it: never wider than TileLayers
// holds, so no tile number can pass 625 whatever BoardSize says.
#pragma once
#include "core/state.h"

inline int FloorSize() { return BoardSize < MaxBoardSize ? BoardSize : MaxBoardSize; }
