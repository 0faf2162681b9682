// The clear view: the floor's numbers and the figure shown in black or white,
// whichever stands out more against the tile behind them, whatever colours
// the scheme gave the tiles. Only how the screen is shown changes: the
// screen, the DAC and everything the program sees stay as they are.
#pragma once
#include <cstdint>

#include "pc/floor_layout.h"
#include "pc/vga.h"

struct PixelFormat;

// Whether the clear view is on, for every host and shot of this run. Off
// unless DORVEX_VIEW=clear.
bool ClearViewOn();
void SetClearView(bool on);
// DORVEX_VIEW: "clear" or "plain"; false (with the reason printed) for another value.
bool ReadViewSetting();

// WCAG 2.2 relative luminance of an 8-bit sRGB colour, and the contrast ratio of two.
double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b);
double ContrastRatio(double luminanceA, double luminanceB);

// Repaints the tile in column tx, row ty of the floor in `frame` (composed
// already from `pixels`) the clear way. Tiles that are holes or that something
// else covers are left as composed.
void ShowTileClearly(const FloorLayout& floor, int tx, int ty, const uint8_t* pixels, const DacColour* colours,
                     const PixelFormat& format, uint32_t* frame);
