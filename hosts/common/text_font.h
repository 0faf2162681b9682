// The 8 x 16 font of the window's text screen, ASCII 32..126.
#pragma once
#include <cstdint>

constexpr int FontWidth = 8;
constexpr int FontHeight = 16;

// 16 rows of the character's cell, the leftmost pixel in bit 7; other codes are blank.
const uint8_t* FontGlyph(unsigned char c);

// The text screen as the hosts show it: the 80 x 25 console in 8 x 16 cells,
// light grey (colour 7) on black, 640 x 400 pixels centred in a 640 x 480 frame.
void DrawTextScreen(uint8_t* frame640x480);
constexpr int TextScreenTop = 40;
