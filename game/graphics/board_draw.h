// Drawing the floor: tiles by their layers, holes, tile numbers and the figure.
#pragma once
#include "pc/floor_layout.h"

void DrawTile(int x, int y);
void DrawTileNumber(int x, int y, int shadowColour, int digitColour);
void FlashTile(int x, int y);
void DrawFigure();
// Where the floor lies and which colours play which part, for the host's clear view.
FloorLayout FloorAsDrawn();
