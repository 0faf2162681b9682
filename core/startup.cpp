// A small demo that stands in for the game until the whole run lands: a box
// that the arrow keys move over a framed screen; Esc ends it.
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/program.h"

void RunProgram() {
  InitGraph();
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 639, 479);
  int x = 300, y = 220;
  for (;;) {
    SetFillStyle(SolidFill, 1);
    Bar(x, y, x + 39, y + 39);
    while (!KeyPressed()) {
    }
    uint8_t ch = ReadKey();
    uint8_t code = ch == 0 ? ReadKey() : ch;
    SetFillStyle(SolidFill, 15);
    Bar(x, y, x + 39, y + 39);
    if (code == 27) break;
    if (code == 72) y -= 40;
    if (code == 80) y += 40;
    if (code == 75) x -= 40;
    if (code == 77) x += 40;
  }
  CloseGraph();
  Halt(0);
}
