// The start-up step that opens the graphical part of the run and reads the
// player register.
#include "game/graphics/idle.h"
#include "game/graphics/palette.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "game/players/register.h"
#include "game/players/unsaved_changes.h"

void LoadPlayers() {
  StartGraphics();
  Randomize();
  SetCheckBreak(false);  // Ctrl-Break no longer ends the program
  ChangeColourScheme();  // drawn from the generator just seeded
  FileLock lock;  // a game saving the file meanwhile has finished first
  LockPlayerFile(lock, "LoadPlayers", false);
  ReadPlayerFile();
  Unlock(lock);
}
