// The help panel: one page of rules and keys at the right edge of the screen.
// It saves what it covers and puts it back, so no caller has to redraw.
#include "game/menus/help.h"

#include "game/core/key_input.h"
#include "game/graphics/panels.h"
#include "game/graphics/pictures.h"
#include "game/menus/player_select.h"
#include "pc/graph.h"
#include "pc/keyboard.h"
#include "game/text/draw_text.h"

namespace {
const char* const HelpLines[33] = {
    "Walk to the tile that has",
    "the answer to the",
    "question in the window",
    "on the right on it.",
    "Every tile you step on",
    "gets a little thinner,",
    "BUT...",
    "... the tiles that contain",
    "a multiplication of the",
    "number on the tile you",
    "are on, get thinner too!",
    "For instance: you are at",
    "tile 4. The tiles with the",
    "numbers 4, 8, 12, 16, 20,",
    "etc. then will get thinner.",
    "When a tile lost seven",
    "layers it can't get any",
    "thinner and turns into a",
    "hole in the floor.",
    "You must try to find all",
    "the answers before the",
    "floor is so full of holes",
    "that you get stuck.",
    "So be careful to find",
    "the shortest routes.",
    "If you do get stuck or if",
    "you just want to quit",
    "press Esc. The only",
    "other keys you will need",
    "are the arrowkeys to",
    "move, F1 for help and",
    "F2 for sound. ( But you",
    "might try to press F3. )",
};

constexpr int Left = 480, Top = 10, Right = 634, Bottom = 399;
}  // namespace

void ShowHelp() {
  PictureBlock saved(ImageSize(Left, Top, Right, Bottom));
  GetImage(Left, Top, Right, Bottom, saved);

  DrawPanel(Left, Top, Right, Bottom);
  DrawPanelTitle(500, 20);
  for (int n = 1; n <= 33; ++n) DrawSmallText(HelpLines[n - 1], 492, 45 + 10 * (n - 1));
  DrawPromptText("press a key...", 545, 375);

  // A bare wait: nothing on the screen moves while the help is up.
  while (!KeyPressed()) {
  }
  DrainKeys();

  PutImage(Left, Top, saved, CopyPut);
}
