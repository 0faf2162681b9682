/*
 * Keeps one copy of the floor's placement, replaced whole and handed out by value.
 */
#include "pc/floor_layout.h"

#include "pc/reset.h"

namespace {
FloorLayout current;
}

void SetFloorLayout(const FloorLayout& layout) { current = layout; }
FloorLayout CurrentFloorLayout() { return current; }
void ResetFloorLayout() { current = FloorLayout{}; }
