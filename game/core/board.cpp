#include "game/core/board.h"

#include <string>
#include <vector>

#include "game/core/floor_size.h"
#include "game/core/key_input.h"
#include "game/core/state.h"
#include "game/graphics/board_draw.h"
#include "game/graphics/panels.h"
#include "game/menus/help.h"
#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/music.h"
#include "pc/speaker.h"
#include "game/sound/sound_state.h"
#include "game/sound/speaker_effects.h"
#include "game/text/draw_text.h"

namespace {
constexpr uint8_t EscKey = 27, F1 = 59, F2 = 60;

// Each move has a digit key and the extended key at the same place on the keypad.
struct Move {
  uint8_t digit, extended;
  int dx, dy;
};
constexpr Move Moves[] = {
    {'1', 79, -1, +1},  // End: down-left
    {'2', 80, 0, +1},   // Down
    {'3', 81, +1, +1},  // PgDn: down-right
    {'4', 75, -1, 0},   // Left
    {'6', 77, +1, 0},   // Right
    {'7', 71, -1, -1},  // Home: up-left
    {'8', 72, 0, -1},   // Up
    {'9', 73, +1, -1},  // PgUp: up-right
};

const Move* MoveFor(uint8_t code) {
  for (const Move& m : Moves)
    if (code == m.digit || code == m.extended) return &m;
  return nullptr;
}

bool IsWalkKey(uint8_t code) {
  return MoveFor(code) || code == EscKey || code == F1 || code == F2;
}

// A step that would leave the floor in either direction is not taken at all.
void TryMove(const Move& m) {
  const int n = FloorSize();
  const int x = PlayerX + m.dx, y = PlayerY + m.dy;
  if (x < 0 || x >= n || y < 0 || y >= n) return;
  PlayerX = uint8_t(x);
  PlayerY = uint8_t(y);
}

void HandleKey(uint8_t code) {
  if (const Move* m = MoveFor(code))
    TryMove(*m);
  else if (code == EscKey)
    ConfirmQuit();
  else if (code == F1)
    ShowHelp();
  else if (code == F2)
    ShowSoundPopup();
}

int TileUnderFigure() { return PlayerY * FloorSize() + PlayerX + 1; }

bool Moved() { return PlayerX != PreviousX || PlayerY != PreviousY; }

// 100 x ThinDelay ms must fit the 16-bit millisecond count of Delay; a
// setting outside 0..655 is brought into that range.
uint16_t ThinPause() {
  const int tenths = ThinDelay < 0 ? 0 : ThinDelay > 655 ? 655 : ThinDelay;
  return uint16_t(100 * tenths);
}
}  // namespace

void LayFloor() {
  const int n = FloorSize();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      TileLayers[y * n + x + 1] = 7;
      DrawTile(x, y);
    }
}

void WalkToAnswer() {
  for (;;) {
    do PollKey();
    while (!IsWalkKey(KeyCode));
    PreviousX = PlayerX;
    PreviousY = PlayerY;
    HandleKey(KeyCode);
    if (!Moved() && QuitRequest <= 0) continue;

    // The click lasts exactly as long as the redraw of the tile left behind.
    if (SoundState < 2) Sound(500);
    DrawTile(PreviousX, PreviousY);
    NoSound();

    CurrentTile = int16_t(TileUnderFigure());
    if (TileLayers[CurrentTile] < 1) {  // a hole cannot be entered
      PlayerX = PreviousX;
      PlayerY = PreviousY;
      CurrentTile = int16_t(TileUnderFigure());
    }
    DrawFigure();
    if (CurrentTile == AnswerTile) PlayAnswerTune();
    if (Moved() && CurrentTile > 1) ThinMultiples();
    if (CurrentTile == AnswerTile || QuitRequest > 0) return;
  }
}

void ThinMultiples() {
  const int n = FloorSize(), c = CurrentTile;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int t = y * n + x + 1;
      if (TileLayers[t] <= 0 || t % c != 0) continue;
      // The tile under the figure is not redrawn: it shows its new look once left.
      if (t != c) FlashTile(x, y);
      Delay(ThinPause());
      --TileLayers[t];
      if (t != c) DrawTile(x, y);
    }
}

void ShowSoundPopup() {
  ToggleSound();
  if (SoundState == 1) MusicSetVolumes(255, 255, 255, 0);
  const std::string text = SoundState < 2 ? "sound on" : "sound off";
  std::vector<uint8_t> saved(ImageSize(480, 275, 629, 319));
  GetImage(480, 275, 629, 319, saved);
  DrawPanel(480, 275, 629, 319);
  DrawMediumText(text, 510, 285);
  Delay(1000);
  PutImage(480, 275, saved, CopyPut);
}
