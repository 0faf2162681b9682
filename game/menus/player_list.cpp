// The player list: every player with level, hiscore and games, 30 to a page,
// in a side panel that puts back what it covered.
#include <string>

#include "game/core/floor_size.h"
#include "game/core/key_input.h"
#include "game/core/state.h"
#include "game/graphics/panels.h"
#include "game/graphics/pictures.h"
#include "game/menus/player_select.h"
#include "pc/graph.h"
#include "pc/keyboard.h"
#include "game/players/register.h"
#include "game/text/draw_text.h"

namespace {
constexpr int Left = 430, Top = 10, Right = 629, Bottom = 399;
constexpr int RowsPerPage = 30;

void DrawNumber(int value, int x, int y) {
  NumberText = std::to_string(value);
  DrawSmallText(NumberText, x, y);
}

// One page from the slot after `shown`; returns the new number shown.
int DrawListPage(int shown) {
  DrawPanel(Left, Top, Right, Bottom);
  DrawPanelTitle(480, 20);
  DrawSmallText("lev", 550, 45);
  DrawSmallText("hi", 575, 45);
  DrawSmallText("gam", 590, 45);
  for (int r = 1; r <= RowsPerPage && shown < PlayerCount; ++r) {
    const PlayerRecord& record = PlayerTable[++shown];
    const int y = 45 + 10 * r;
    DrawSmallText(PlayerName(record), 445, y);
    DrawNumber(FloorSizeFor(record.Level) - 3, 555, y);  // a damaged level as the floor it plays
    DrawNumber(record.HiScore, 575, y);
    DrawNumber(record.GamesPlayed, 595, y);
  }
  DrawPromptText("press a key...", 515, 375);
  return shown;
}

// Drains the keys like DrainKeys and tells the first key it read: the key that
// ended the wait.
uint8_t DrainKeysKeepingFirst() {
  uint8_t first = 255;
  do {
    PollKey();
    if (first == 255) first = KeyCode;
  } while (KeyCode != 255);
  return first;
}
}  // namespace

void ShowPlayerList() {
  PictureBlock saved(ImageSize(Left, Top, Right, Bottom));
  GetImage(Left, Top, Right, Bottom, saved);

  int shown = 0;
  for (;;) {
    shown = DrawListPage(shown);
    DrainKeys();
    while (!KeyPressed()) {  // a bare wait: no idle animation over the list
    }
    if (DrainKeysKeepingFirst() == 27 || shown >= PlayerCount) break;
  }

  PutImage(Left, Top, saved, CopyPut);
}
