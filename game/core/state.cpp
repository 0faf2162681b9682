#include "game/core/state.h"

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
