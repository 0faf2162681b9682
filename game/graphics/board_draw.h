// Drawing the floor: tiles by their layers, holes, tile numbers and the figure.
#pragma once

void DrawTile(int x, int y);
void DrawTileNumber(int x, int y, int shadowColour, int digitColour);
void FlashTile(int x, int y);
void DrawFigure();
