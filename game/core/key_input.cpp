/*
 * Keeps the latest key in the shared KeyCode, which every poll overwrites, so callers must act on
 * it before polling again.
 */
#include "game/core/key_input.h"

#include "game/core/state.h"
#include "game/graphics/idle.h"
#include "game/graphics/panels.h"
#include "pc/keyboard.h"
#include "game/text/draw_text.h"

namespace {
constexpr uint8_t NoKey = 255;
constexpr uint8_t F3 = 61;  // also the "=" character

bool IsYesOrNo(uint8_t code) { return code == 'N' || code == 'Y' || code == 'n' || code == 'y'; }
}  // namespace

void ReadKeyCode() {
  KeyCode = NoKey;
  if (KeyPressed()) KeyCode = ReadKey();
  if (KeyCode == 0) KeyCode = ReadKey();  // an extended key: its scan code is already waiting
}

void PollKey() {
  ReadKeyCode();
  // KeyCode is not cleared here, so F3 can also end WaitKey.
  if (KeyCode == F3) ChangeColourScheme();
  if (IdleEnabled == 1) IdleStep();
}

void DrainKeys() {
  do PollKey();
  while (KeyCode != NoKey);
}

void WaitKey() {
  do PollKey();
  while (KeyCode == NoKey);
  // Leaves KeyCode at 255, so callers cannot learn which key ended the wait.
  DrainKeys();
}

void ConfirmQuit() {
  DrawPanel(480, 195, 629, 239);
  DrawMediumText("Quit?", 525, 205);
  do PollKey();
  while (!IsYesOrNo(KeyCode));
  // No leaves QuitRequest alone and WalkToAnswer polls on; 3, being positive, ends its loop,
  // PlayLevel's and RunGame's.
  if (KeyCode == 'N' || KeyCode == 'n')
    ShowQuestion();
  else
    QuitRequest = 3;
}
