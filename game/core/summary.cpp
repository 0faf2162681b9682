// After a game: the player's record brought up to date, the register sorted
// and saved, and the result shown beside the floor of the last level.
#include "game/core/summary.h"

#include <string>

#include "game/core/key_input.h"
#include "game/core/state.h"
#include "game/graphics/palette.h"
#include "game/graphics/panels.h"
#include "game/players/register.h"
#include "game/text/draw_text.h"

namespace {
std::string Decimal(int value) {
  NumberText = std::to_string(value);
  return NumberText;
}

void DrawSummary() {
  const PlayerRecord& r = PlayerTable[CurrentPlayer];
  DrawPanel(473, BoardOffset - 9, 634, 488 - BoardOffset);
  DrawLargeText("level " + Decimal(BoardSize - 3), 492, 405);
  DrawMediumText("gamescore:", 500, 240);
  DrawMediumText("hiscore:", 520, 320);
  DrawLargeText(Decimal(GameScore), 540, 260);
  DrawSmallText("( this was your", 510, 300);
  DrawSmallText(Decimal(r.GamesPlayed) + "~ game )", 525, 310);  // "~" is the small raised "th"
  DrawLargeText(Decimal(r.HiScore), 540, 340);
  DrawSmallText("( this is your hiscore", 500, 380);
  DrawSmallText("at this level )", 520, 390);
  DrawPromptText("press a key...", 520, 450);
}
}  // namespace

// The record is updated and the register saved before anything is drawn, so
// the summary shows what is stored, and a failed save ends the program first.
void ShowGameSummary() {
  RecordGameResult();
  SortPlayers();
  SavePlayers();
  DrawSummary();
  WaitKey();
  FadeOut(31);
}
