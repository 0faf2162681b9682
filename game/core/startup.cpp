// The start-up order, the command line, the outer loop of menu and games, and
// the end of the program.
#include "game/core/startup.h"

#include <cstring>

#include "game/core/levels.h"
#include "game/core/state.h"
#include "game/core/summary.h"
#include "game/graphics/palette.h"
#include "game/graphics/pictures.h"
#include "game/menus/main_menu.h"
#include "game/menus/player_select.h"
#include "pc/graph.h"
#include "pc/music.h"
#include "pc/params.h"
#include "pc/program.h"
#include "game/players/register.h"
#include "game/sound/sound_state.h"

// Options are whole parameters, exact and lower case. The parameter after "v"
// is its number but is still looked at as an option itself ("v h" sets both).
void ReadCommandLine() {
  const int count = ParamCount();
  for (int i = 1; i <= count; ++i) {
    const std::string param = ParamStr(i);
    if (param == "v") ThinDelay = StrToInt(ParamStr(i + 1));  // "" past the end gives 0
    if (param == "h") FixedBoard = 1;
    if (param == "e") IdleEnabled = 0;
  }
}

void EndProgram() {
  CloseGraph();
  if (SoundState == 1 || SoundState == 2) MusicStop();  // the music was started
  Halt(0);
}

void ResetProgram() {
  ResetGameState();
  ResetPlayers();
  ResetSoundSettings();
  for (PictureBlock& p : PictureBank) p.clear();
  for (PictureBlock& p : IntroPictures) p.clear();
  std::memset(SavedPalette, 0, sizeof SavedPalette);
}

void RunProgram() {
  PlayIntro();  // the key that ends it stays in the keyboard buffer
  ThinDelay = 2;
  QuitRequest = 0;
  FixedBoard = 0;
  IdleEnabled = 1;
  ReadCommandLine();
  LoadSoundSettings();  // still on the text screen
  LoadPlayers();        // opens the graphics for the rest of the run
  LoadPictures();
  SelectPlayer();
  // BoardSize carries over from game to game until another player is chosen.
  for (;;) {
    MainMenu();
    QuitRequest = 0;
    RunGame();
    ShowGameSummary();
  }
}
