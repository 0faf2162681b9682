// The graphics-library subset the game draws with: one 640 x 480 screen of
// colour numbers 0..15. Every call made while the graphics are closed ends the
// program with the library's "not initialized" report and exit code 1.
#pragma once
#include <cstdint>
#include <vector>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int SolidFill = 1;  // the only fill pattern the game uses
constexpr int CopyPut = 0;    // the only PutImage operation the game uses

void InitGraph();   // VGA 640 x 480 x 16: clears the screen, loads the mode's DAC colours
void CloseGraph();  // back to the text screen
bool GraphicsOpen();

void SetColor(int color);
void SetFillStyle(int pattern, int color);
void Bar(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);

// Image blocks: the planar 16-colour layout of image_block.h, in memory of the
// size ImageSize gave. Neither call touches a byte outside the block: GetImage
// of a rectangle larger than the block writes nothing, PutImage of a block
// whose header claims more than it holds draws nothing.
using ImageBlock = std::vector<uint8_t>;
unsigned ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, ImageBlock& block);
void PutImage(int x, int y, const ImageBlock& block, int op);
