// The two title drawings shared by the screens: the large banner at the top of
// the name dialog and the main menu, and the small title of the side panels.
#include "game/menus/player_select.h"

#include "game/graphics/panels.h"
#include "game/text/draw_text.h"

namespace {
const char* const TitleWord = "DORVEX";

// Each copy of the title: offset from the given position and its two colours.
struct TitleCopy {
  int dx, dy, topColour, bottomColour;
};

// The small title: a thick shadow of four copies, then four on top.
const TitleCopy PanelTitleCopies[8] = {
    {2, 2, 4, 2}, {3, 2, 4, 2}, {2, 3, 4, 2}, {3, 3, 4, 2},
    {0, 0, 8, 6}, {1, 0, 8, 6}, {0, 1, 8, 6}, {1, 1, 8, 6},
};
}  // namespace

void DrawTitleBanner() {
  DrawPanel(160, 30, 480, 84);
  // Nine copies around each position thicken the strokes: the shadow first,
  // then the title itself three pixels up and to the left.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) DrawText(LargeFace, TitleWord, 223 + dx, 43 + dy, 4, 2, 20);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) DrawText(LargeFace, TitleWord, 220 + dx, 40 + dy, 8, 6, 20);
}

void DrawPanelTitle(int x, int y) {
  for (const TitleCopy& c : PanelTitleCopies)
    DrawText(MediumFace, TitleWord, x + c.dx, y + c.dy, c.topColour, c.bottomColour, 8);
}
