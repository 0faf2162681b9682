// A game as a run of levels: each level a fresh floor and 5N - 5 questions,
// "ok!" and the picture swing after every answer, "Gehaald!" at the end and a
// floor one tile wider for the next level.
#include "game/core/levels.h"

#include "game/core/board.h"
#include "game/core/key_input.h"
#include "game/core/questions.h"
#include "game/core/state.h"
#include "game/graphics/board_draw.h"
#include "game/graphics/palette.h"
#include "game/graphics/panels.h"
#include "game/graphics/pictures.h"
#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/keyboard.h"
#include "pc/music.h"
#include "pc/random.h"
#include "game/sound/sound_state.h"
#include "game/text/draw_text.h"

namespace {
constexpr int PictureX = 510, PictureY = 10;

int QuestionsPerLevel() { return 5 * BoardSize - 5; }

void ShowPicture(int number) { PutImage(PictureX, PictureY, PictureBank[number], CopyPut); }

void ErasePrompt() {
  SetFillStyle(SolidFill, 15);
  Bar(510, 240, 620, 255);
}

// In-game music: the fourth channel stays silent until a success.
void GameVolumes() {
  if (SoundState == 1) MusicSetVolumes(255, 255, 255, 0);
}

void SuccessVolumes() {
  if (SoundState == 1) MusicSetVolumes(255, 255, 255, 255);
}

void ShowAnswered() {
  SuccessVolumes();
  GameScore = int16_t(GameScore + 1);
  DrawMediumText("ok!", 590, 205);
  DrawPromptText("press a key...", 510, 240);
  ShowReaction();
  DrainKeys();
  ErasePrompt();
  GameVolumes();
}
}  // namespace

void PlayLevel() {
  QuestionNumber = 0;
  GameScore = 0;
  QuitRequest = 0;
  FadeOut(31);
  DrawPlayScreen();
  ShowPicture(1);
  LayFloor();
  GameVolumes();
  FadeIn(31);
  PlayerX = 0;
  PlayerY = 0;
  CurrentTile = 1;
  do {
    AskQuestion();
    DrawFigure();
    WalkToAnswer();
    if (QuitRequest == 0) ShowAnswered();
  } while (QuestionNumber != QuestionsPerLevel() && !(QuitRequest > 0));
  if (QuitRequest == 0) ShowLevelPassed();
}

// The pictures swing 1, 2, ..., T, T-1, ..., 1, 2, ... with a random pause on
// each, T growing with the progress through the level; after the key they run
// up to T so that the reaction ends on its top picture.
void ShowReaction() {
  int top = (9 * QuestionNumber) / QuestionsPerLevel() + 1;
  if (top < 2) top = 2;
  int i = 1, d = +1;
  do {
    ShowPicture(i);
    Delay(uint16_t(200 + 50 * Random(5)));
    if (d < 0 || i < top) i += d;
    if (i == 1 || i == top) d = -d;
  } while (!KeyPressed());
  // When the key came just as the swing reached the top going up, picture
  // top - 1 is left standing.
  if (i < top) {
    for (; i <= top; ++i) {
      ShowPicture(i);
      Delay(250);
    }
  }
}

void ShowLevelPassed() {
  SuccessVolumes();  // stays up until the next level sets the game volumes
  DrawPanel(480, 195, 629, 239);
  DrawMediumText("Gehaald!", 510, 205);
  DrawPromptText("press a key...", 510, 240);
  do {
    ShowPicture(9 + Random(2));
    Delay(150);
  } while (!KeyPressed());
  DrainKeys();
  ErasePrompt();
  // TileLayers holds 25 x 25 tiles: a level passed at 25 is followed by another at 25.
  if (FixedBoard == 0 && BoardSize < MaxBoardSize) BoardSize = int16_t(BoardSize + 1);
}

void RunGame() {
  while (!(QuitRequest > 0)) PlayLevel();
}
