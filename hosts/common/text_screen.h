// The text screen as the hosts show it: the 80 x 25 console in the 8 x 16
// font, light grey (colour 7) on black, 640 x 400 pixels centred in a 640 x 480
// frame of colour numbers.
#pragma once
#include <cstdint>

constexpr int TextScreenTop = 40;

void DrawTextScreen(uint8_t* frame640x480);
