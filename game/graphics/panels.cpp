#include "game/graphics/panels.h"

#include <string>

#include "game/core/floor_size.h"
#include "game/core/state.h"
#include "game/graphics/board_draw.h"
#include "pc/floor_layout.h"
#include "pc/graph.h"
#include "game/text/draw_text.h"

namespace {
// The nine rings of a panel, from the outside in.
constexpr int PanelRings[9] = {14, 13, 10, 13, 14, 15, 14, 13, 10};
// The nine rings around the board, from the one touching it outwards.
constexpr int BoardRings[9] = {10, 13, 14, 15, 14, 13, 10, 13, 14};
}  // namespace

void DrawPanel(int x1, int y1, int x2, int y2) {
  for (int i = 0; i < 9; ++i) {
    SetColor(PanelRings[i]);
    Rectangle(x1 + i, y1 + i, x2 - i, y2 - i);
  }
  SetFillStyle(SolidFill, 15);
  Bar(x1 + 9, y1 + 9, x2 - 9, y2 - 9);
}

void DrawScreenFrame() {
  SetFloorLayout({});  // every screen starts here: no floor on it yet
  SetColor(10);
  Rectangle(0, 0, 639, 479);
  SetColor(13);
  Rectangle(1, 1, 638, 478);
  SetColor(14);
  Rectangle(2, 2, 637, 477);
  SetFillStyle(SolidFill, 15);
  Bar(3, 3, 636, 476);
}

void DrawPlayScreen() {
  DrawScreenFrame();
  // A level is never laid wider than the tile table: the level number and the
  // question count then agree with the floor on screen.
  BoardSize = int16_t(FloorSize());
  TileSize = int16_t(450 / BoardSize);
  BoardOffset = int16_t((480 - BoardSize * TileSize) / 2);
  const int o = BoardOffset, e = BoardOffset + BoardSize * TileSize;
  SetFloorLayout(FloorAsDrawn());
  for (int k = 1; k <= 9; ++k) {
    SetColor(BoardRings[k - 1]);
    Rectangle(o - k, o - k, e + k - 1, e + k - 1);
  }
  DrawLargeText("level " + std::to_string(BoardSize - 3), 492, 405);
  DrawMediumText("F1=help Esc=quit", 480, 445);
  DrawPanel(480, 195, 629, 239);
}

void ShowQuestion() {
  DrawPanel(480, 195, 629, 239);
  if (BoardSize < 11)
    DrawLargeText(QuestionText, 506 - 2 * int(QuestionText.size()), 195);
  else
    DrawMediumText(QuestionText, 500, 205);
}
