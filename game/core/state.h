// The program-wide values of the game. Each is described where it is used;
// they live here so that every subsystem sees the same ones.
#pragma once
#include <cstdint>
#include <string>

constexpr int MaxBoardSize = 25;  // TileLayers holds 25 x 25 tiles

extern int16_t BoardSize;               // N, tiles per side (4..25)
extern int16_t TileLayers[MaxBoardSize * MaxBoardSize + 1];  // index 1..625; 0 or less = hole
extern uint8_t PlayerX, PlayerY;        // the figure's column and row, (0,0) = tile 1
extern uint8_t PreviousX, PreviousY;    // the figure's position before the key being handled
extern int16_t CurrentTile;             // tile under the figure; -1 while no floor is on screen
extern int16_t AnswerTile;              // tile holding the answer of the current question
extern std::string QuestionText;        // the question as shown, e.g. "18#3"
extern int16_t QuestionNumber;          // questions posed in this level
extern int16_t GameScore;               // questions answered on the current level
extern int16_t QuitRequest;             // 0 play on; 3 once Esc has been confirmed
extern uint8_t KeyCode;                 // last key polled; 255 = none
extern int16_t ThinDelay;               // "v": pause per thinned tile in tenths of a second
extern uint8_t FixedBoard;              // "h": floor fixed at 10 x 10
extern uint8_t IdleEnabled;             // cleared by "e": no idle animation
extern int16_t TileSize, BoardOffset;   // board geometry: 450 div N, (480 - N*TileSize) div 2
extern std::string NumberText;          // scratch text for a number about to be drawn

void ResetGameState();  // every value above as the program starts
