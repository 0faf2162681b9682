// The painted pictures of the two picture files.
#pragma once
#include "art_canvas.h"

namespace art {

constexpr int MascotSize = 120;   // pictures of dorvex.tek
constexpr int MascotSlots = 11;
constexpr int TitleSize = 100;    // pictures of dorvex.log
constexpr int TitleFrames = 21;   // 1..20 the animation, 21 the background tile

// Slot 1..10: the mascot from calm to overjoyed; 9 and 10 the two frames of its
// celebration; 11 the mascot asleep.
Canvas PaintMascot(int slot);

// Frame 1..21 of the title screen; 21 is the tile, 1 the height of the sparkle.
Canvas PaintTitle(int frame);

}  // namespace art
