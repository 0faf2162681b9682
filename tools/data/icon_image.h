// The game's icon at any size: the mascot's celebration on a cream square.
#pragma once
#include <cstdint>
#include <vector>

#include "palettes.h"
#include "picture_file.h"

// How the picture sits in an icon of `size` pixels a side.
struct IconLayout {
  int side;       // drawn size of the 120 x 120 picture
  int offset;     // its top-left corner, the same on both axes
  bool smoothed;  // area-averaged instead of whole pixels
};

// A plain icon gives the picture 15/16 of the side; a maskable one keeps it
// inside the centre circle a launcher may cut out (9/16 of the side). A whole
// scale is used when it fills at least 3/4 of that room, else the picture is
// area-averaged to fill it exactly.
IconLayout LayOutIcon(int size, bool maskable);

// RGB bytes, row by row, of a size x size icon of `picture` in `palette`;
// everything outside the picture is colour 15.
std::vector<uint8_t> IconRgb(const Picture& picture, const palettes::Palette& palette, int size,
                             bool maskable);
