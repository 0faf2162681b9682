// The main menu between games: five numbered items, chosen by their digit.
#include "game/menus/main_menu.h"

#include "game/core/key_input.h"
#include "game/core/startup.h"
#include "game/core/state.h"
#include "game/graphics/palette.h"
#include "game/graphics/panels.h"
#include "game/menus/help.h"
#include "game/menus/player_select.h"
#include "pc/music.h"
#include "game/sound/sound_state.h"
#include "game/text/draw_text.h"

namespace {
// Draws the five items from one table, then acts on key codes until "1" returns to the caller. The
// table holds only what is drawn: the digits are handled in MainMenu's switch and let through by
// IsMenuKey, so a new item needs all three changed.
struct MenuItem {
  const char* text;
  int x1, y1, x2, y2;  // its panel
  int textX, textY;
};

const MenuItem MenuItems[5] = {
    {"1 start", 180, 155, 460, 210, 205, 161},
    {"2 other player", 180, 215, 460, 270, 205, 221},
    {"3 help", 180, 275, 460, 330, 205, 281},
    {"4 sound", 180, 335, 460, 390, 205, 341},
    {"5 quit", 180, 395, 460, 450, 205, 401},
};

const char* const AuthorCredit = "a DORVEX game, made with care";

// Acts only in state 1; setting volumes in state 2 would undo ToggleSound's silencing.
void SetMenuMix() {
  if (SoundState == 1) MusicSetVolumes(255, 0, 255, 0);
}

// Drawn while the palette is black; revealed by the fade.
void DrawMenu() {
  CurrentTile = -1;
  DrawScreenFrame();
  DrawTitleBanner();
  DrawLargeText("choose:", 237, 101);
  for (const MenuItem& item : MenuItems) {
    DrawPanel(item.x1, item.y1, item.x2, item.y2);
    DrawLargeText(item.text, item.textX, item.textY);
  }
  DrawSmallText(AuthorCredit, 275, 465);
  // Repeated on every redraw because the name dialog leaves the music at 255, 0, 0, 0.
  SetMenuMix();
  FadeIn(31);
}

// Code 12 opens the player list, though no item shows it.
bool IsMenuKey(uint8_t code) { return code == 12 || (code >= '1' && code <= '5'); }
}  // namespace

void MainMenu() {
  for (;;) {
    DrawMenu();
    bool redraw = false;
    while (!redraw) {
      do PollKey();
      while (!IsMenuKey(KeyCode));
      switch (KeyCode) {
        case 12: ShowPlayerList(); break;
        case '1': return;
        case '2':
          SelectPlayer();  // ends faded out: the menu is drawn again
          redraw = true;
          break;
        case '3': ShowHelp(); break;
        case '4':
          ToggleSound();
          // Going from 2 to 1, ToggleSound leaves the volumes at zero; this brings the music back.
          SetMenuMix();
          break;
        case '5': EndProgram();
      }
    }
  }
}
