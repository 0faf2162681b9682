/*
 * Calls the parts' resets in a fixed order, handing SetHost a null pointer on the way.
 */
#include "pc/reset.h"

#include "pc/host.h"

void ResetMachine() {
  ResetHalt();
  ResetTrace();
  SetHost(nullptr);
  ResetClock();
  ResetConsole();
  ResetGraph();
  ResetChangedTiles();
  ResetFloorLayout();
  ResetVga();
  ResetKeyboard();
  ResetSpeaker();
  ResetMusic();
  ResetRandom();
}
