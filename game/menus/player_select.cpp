// The name dialog: the player types a name, a new one is confirmed, the start
// level is shown and the register is saved.
#include "game/menus/player_select.h"

#include <string>

#include "game/core/floor_size.h"
#include "game/core/key_input.h"
#include "game/core/state.h"
#include "game/graphics/palette.h"
#include "game/graphics/panels.h"
#include "pc/graph.h"
#include "pc/music.h"
#include "game/players/register.h"
#include "game/sound/sound_state.h"
#include "game/text/draw_text.h"

namespace {
constexpr size_t NameLimit = 16;
constexpr size_t NameMinimum = 3;

// The key codes the dialog reacts to; extended keys count by their scan code,
// so the arrow Up (72) types an H.
bool IsAllowedNameKey(uint8_t code) {
  return code == 8 || code == 12 || code == 13 || code == 19 || code == 32 || code == 39 ||
         code == 45 || (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
         (code >= 97 && code <= 122);
}

void DrawNamePanel() { DrawPanel(80, 180, 560, 240); }

void DrawNameScreen() {
  DrawScreenFrame();
  DrawTitleBanner();
  DrawLargeText("What is your name?", 162, 120);
  DrawNamePanel();
  DrawSmallText("Give your real name or a fake name,", 180, 240);
  DrawSmallText("but make sure you are the only one using it.", 180, 250);
}

// The editing loop, from the placeholder to an accepted Enter.
std::string TypeName() {
  std::string name = "*";
  for (;;) {
    // Drawn over what is there: only an emptied name clears the panel.
    DrawLargeText(name, 120, 190);
    do PollKey();
    while (!IsAllowedNameKey(KeyCode));

    if (name == "*") name.clear();  // any allowed key removes the placeholder
    if (name.empty()) {
      DrawNamePanel();
      if (KeyCode >= 'a' && KeyCode <= 'z') KeyCode = uint8_t(KeyCode - 'a' + 'A');
    }
    if (KeyCode == 8) {
      if (!name.empty()) name.pop_back();
      DrawNamePanel();
    } else if (KeyCode > 13 && name.size() < NameLimit) {
      name += char(KeyCode);
    }
    if (KeyCode == 12) ShowPlayerList();
    // Ctrl-S closes the graphics: the next drawing ends the program.
    if (KeyCode == 19) CloseGraph();
    if (KeyCode == 13 && name.size() >= NameMinimum) return name;
  }
}

// Waits for Y or N; true for yes.
bool ConfirmNewName() {
  DrawNoticeText("That is a new name.", 180, 270);
  DrawNoticeText("Are you sure it is correct? ", 180, 295);
  DrawNoticeText("Press Y or N.", 180, 320);
  do PollKey();
  while (KeyCode != 'Y' && KeyCode != 'y' && KeyCode != 'N' && KeyCode != 'n');
  return KeyCode == 'Y' || KeyCode == 'y';
}

// The register has no room for another player: said where the confirmation
// would stand, then the dialog starts again.
void RefuseNewName() {
  DrawNoticeText("The player list is full.", 180, 270);
  DrawNoticeText("No more new names fit.", 180, 295);
  DrawNoticeText("Press a key.", 180, 320);
  WaitKey();
}

void ShowStartLevel() {
  DrawPanel(80, 360, 560, 420);
  NumberText = std::to_string(BoardSize - 3);
  DrawLargeText("You start at level:  " + NumberText, 120, 370);
  DrawMediumText("Press a key...", 260, 420);
}

// One pass of the dialog; false when it has to start again.
bool AskForPlayer() {
  FadeOut(31);
  if (SoundState == 1) MusicSetVolumes(255, 0, 0, 0);
  CurrentTile = -1;
  DrainKeys();
  DrawNameScreen();
  FadeIn(31);

  std::string padded = TypeName();
  padded.resize(NameLimit, ' ');
  FindPlayer(padded);
  if (!PlayerFound()) {
    // No room for another player: refused before asking to confirm it.
    if (PlayerCount >= MaxPlayers) {
      RefuseNewName();
      return false;
    }
    if (!ConfirmNewName()) return false;
    AddPlayer(padded);
  }
  return true;
}
}  // namespace

void SelectPlayer() {
  while (!AskForPlayer()) {
  }
  // The floor that will be played: a damaged record's level is held to 4..25.
  BoardSize = FixedBoard ? 10 : int16_t(FloorSizeFor(PlayerTable[CurrentPlayer].Level));
  ShowStartLevel();
  WaitKey();
  SavePlayers();
  FadeOut(31);
}
