#include "pc/floor_layout.h"

namespace {
FloorLayout current;
}

void SetFloorLayout(const FloorLayout& layout) { current = layout; }
FloorLayout CurrentFloorLayout() { return current; }
