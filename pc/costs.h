// What work costs in emulated time, in one place. Chosen so that a tight key
// poll loop runs about 40,000 times per emulated second and redrawing one tile
// of a 4 x 4 floor (a 112 x 112 Bar, 500 speckle pixels, outlines and a number)
// takes about 8 ms: the step click is audible and the idle animation erodes the
// screen over minutes, whatever the speed of the host.
#pragma once
#include <cstdint>

namespace cost {
constexpr uint64_t KeyPressedTest = 25;        // us per KeyPressed
constexpr uint64_t PutPixelCall = 5;           // us per PutPixel / GetPixel
constexpr uint64_t LinePixelNanos = 1000;      // ns per pixel of Line / Rectangle
constexpr uint64_t BarPixelNanos = 250;        // ns per pixel filled by Bar
constexpr uint64_t ImagePixelNanos = 100;      // ns per pixel moved by GetImage / PutImage
constexpr uint64_t PortAccess = 1;             // us per port read or write
}  // namespace cost
