// The start-up step that opens the graphical part of the run and reads the
// player register.
#include "graphics/idle.h"
#include "graphics/palette.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "players/register.h"

void LoadPlayers() {
  StartGraphics();
  Randomize();
  SetCheckBreak(false);  // Ctrl-Break no longer ends the program
  ChangeColourScheme();  // drawn from the generator just seeded
  ReadPlayerFile();
}
