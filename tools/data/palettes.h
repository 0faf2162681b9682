// The colours the pictures are seen in, for the preview sheets and the icon:
// the game's seven colour schemes and the title screen's palette (6-bit values).
#pragma once
#include <array>
#include <cstdint>

namespace palettes {

struct Rgb6 {
  uint8_t r, g, b;
};
using Palette = std::array<Rgb6, 16>;

// Colours 1..9 of each scheme; 0 and 10..15 are the same in all of them.
inline const Rgb6 SchemeRamps[7][9] = {
    {{12, 3, 54}, {16, 6, 52}, {20, 9, 50}, {24, 12, 48}, {28, 15, 46}, {32, 18, 44}, {36, 21, 42}, {40, 24, 40}, {52, 27, 38}},
    {{27, 4, 6}, {31, 8, 8}, {35, 12, 10}, {39, 16, 12}, {43, 20, 14}, {47, 24, 16}, {51, 28, 18}, {55, 32, 20}, {59, 36, 22}},
    {{27, 2, 41}, {31, 4, 39}, {35, 6, 37}, {39, 8, 35}, {43, 10, 33}, {47, 12, 31}, {51, 14, 29}, {55, 16, 27}, {59, 18, 25}},
    {{16, 20, 4}, {20, 24, 6}, {24, 28, 8}, {28, 32, 10}, {32, 36, 12}, {36, 40, 14}, {40, 44, 16}, {44, 48, 18}, {48, 52, 20}},
    {{12, 2, 54}, {16, 4, 52}, {20, 6, 50}, {24, 8, 48}, {28, 10, 46}, {32, 12, 44}, {36, 14, 42}, {40, 16, 40}, {52, 24, 38}},
    {{32, 16, 8}, {36, 18, 9}, {40, 20, 10}, {44, 22, 11}, {48, 24, 12}, {52, 26, 13}, {56, 28, 14}, {60, 30, 15}, {63, 32, 16}},
    {{55, 6, 1}, {56, 12, 2}, {57, 18, 3}, {58, 24, 4}, {59, 30, 5}, {60, 36, 6}, {61, 42, 7}, {62, 48, 8}, {63, 54, 9}},
};

inline Palette Scheme(int n) {
  Palette p{};
  p[0] = {0, 0, 0};
  for (int i = 0; i < 9; ++i) p[i + 1] = SchemeRamps[n][i];
  p[10] = {63, 0, 0};
  p[11] = {16, 32, 40};
  p[12] = {28, 48, 63};
  p[13] = {63, 32, 14};
  p[14] = {63, 48, 28};
  p[15] = {63, 56, 42};
  return p;
}

// A ramp as the random schemes make it: colour i = (a*i, b*i, c*i).
inline Palette RandomRamp(int a, int b, int c) {
  Palette p = Scheme(0);
  for (int i = 1; i <= 9; ++i)
    p[i] = {static_cast<uint8_t>(a * i), static_cast<uint8_t>(b * i), static_cast<uint8_t>(c * i)};
  return p;
}

inline const Palette Title = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                               {63, 46, 38}, {46, 7, 28}, {16, 16, 48}, {18, 20, 50},
                               {20, 24, 52}, {22, 28, 54}, {24, 32, 56}, {26, 36, 58},
                               {28, 40, 60}, {30, 44, 62}, {32, 48, 63}, {63, 63, 63}}};

inline uint8_t To8(uint8_t v6) { return static_cast<uint8_t>(v6 * 255 / 63); }

}  // namespace palettes
