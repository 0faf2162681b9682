// The 8 x 16 font of the window's text screen, ASCII 32..126.
#pragma once
#include <cstdint>

constexpr int FontWidth = 8;
constexpr int FontHeight = 16;

// 16 rows of the character's cell, the leftmost pixel in bit 7; other codes are blank.
const uint8_t* FontGlyph(unsigned char c);
