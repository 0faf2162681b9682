// Host side of the screen: the frame of colour numbers and what changed in it.
#pragma once
#include <cstdint>

const uint8_t* ScreenPixels();  // ScreenWidth * ScreenHeight colour numbers, row by row

struct ScreenRect { int x1 = 0, y1 = 0, x2 = -1, y2 = -1; bool Empty() const { return x2 < x1; } };
// The bounding box of every pixel written since the last call (empty if none),
// for tests that watch the drawing calls. Hosts read the changed tiles
// (changed_tiles.h) instead: only they say what really differs.
ScreenRect TakeDirtyRect();
