// Where the floor of tiles stands on the screen, as the game last laid it out.
// A host may show the floor its own way from this (the clear view); nothing
// here draws, is traced or changes what the PC does.
#pragma once

// Which colour numbers play which part on the floor.
struct FloorColours {
  int firstLayer = 0, lastLayer = -1;   // the colours a layered tile is drawn in
  int numberShadow = -1, numberFace = -1;
  int flashShadow = -1, flashFace = -1;  // the number of a tile being thinned
  int figure = -1;                       // the figure's outline and number
  int figureRingInsets[2] = {-1, -1};    // its outlines, pixels in from the tile's edge; -1 none
  bool operator==(const FloorColours&) const = default;
};

struct FloorLayout {
  int size = 0;      // tiles per side; 0 while no floor is on screen
  int tileSize = 0;  // pixels per tile side
  int offset = 0;    // x and y of the floor's top-left pixel
  FloorColours colours;
  bool Shown() const { return size > 0; }
  bool operator==(const FloorLayout&) const = default;
};

void SetFloorLayout(const FloorLayout& layout);
FloorLayout CurrentFloorLayout();
