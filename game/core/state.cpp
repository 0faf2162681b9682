/*
 * Holds the shared game values and returns them to their start values in ResetGameState. Each
 * default stands both at the definition and in the reset, so the two must be changed together.
 */
#include "game/core/state.h"

#include <algorithm>
#include <iterator>

int16_t BoardSize = 4;
int16_t TileLayers[MaxBoardSize * MaxBoardSize + 1];
uint8_t PlayerX = 0, PlayerY = 0;
uint8_t PreviousX = 0, PreviousY = 0;
int16_t CurrentTile = -1;
int16_t AnswerTile = 0;
std::string QuestionText;
int16_t QuestionNumber = 0;
int16_t GameScore = 0;
int16_t QuitRequest = 0;
uint8_t KeyCode = 255;
int16_t ThinDelay = 2;
uint8_t FixedBoard = 0;
uint8_t IdleEnabled = 1;
int16_t TileSize = 0, BoardOffset = 0;
std::string NumberText;

void ResetGameState() {
  BoardSize = 4;
  // Zero layers counts as a hole, so after a reset no tile has a floor until its layers are filled
  // in.
  std::fill(std::begin(TileLayers), std::end(TileLayers), int16_t(0));
  PlayerX = PlayerY = PreviousX = PreviousY = 0;
  CurrentTile = -1;
  AnswerTile = 0;
  QuestionText.clear();
  QuestionNumber = 0;
  GameScore = 0;
  QuitRequest = 0;
  KeyCode = 255;
  ThinDelay = 2;
  FixedBoard = 0;
  IdleEnabled = 1;
  TileSize = BoardOffset = 0;
  NumberText.clear();
}
