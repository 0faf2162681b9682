#include "hosts/common/clear_view.h"

#include "hosts/common/frame_composer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool clearView = false;

constexpr DacColour Black{0, 0, 0}, White{63, 63, 63};

double Luminance(DacColour c) { return RelativeLuminance(DacTo8Bit(c.r), DacTo8Bit(c.g), DacTo8Bit(c.b)); }

// Black or white, whichever stands out more against the colour: never below
// 4.58 : 1, the ratio both reach against a colour of luminance 0.179.
DacColour InkFor(DacColour behind) {
  const double l = Luminance(behind);
  return ContrastRatio(l, 1.0) > ContrastRatio(l, 0.0) ? White : Black;
}
DacColour Opposite(DacColour ink) { return ink.r ? Black : White; }

// The figure's outlines alternate white and black in dashes, so that one of
// the two stands out against any tile beside them.
constexpr int DashLength = 4;
DacColour Dash(int dx, int dy) { return ((dx + dy) / DashLength) % 2 ? White : Black; }

struct Tile {
  int x0, y0, s;
  const uint8_t* pixels;
  int At(int dx, int dy) const { return pixels[size_t(y0 + dy) * ScreenWidth + x0 + dx] & 15; }
};

bool OnRing(int dx, int dy, int s, int inset) {
  if (inset < 0) return false;
  const int lo = inset, hi = s - 1 - inset;
  if (dx < lo || dx > hi || dy < lo || dy > hi) return false;
  return dx == lo || dx == hi || dy == lo || dy == hi;
}
bool OnFigureRing(const FloorColours& c, int dx, int dy, int s) {
  return OnRing(dx, dy, s, c.figureRingInsets[0]) || OnRing(dx, dy, s, c.figureRingInsets[1]);
}

// The colour the tile is filled with: the most common layer colour, if the
// tile is a layered one that nothing else covers (a panel's bevels would show).
int FillColour(const FloorColours& roles, const Tile& t) {
  int count[16] = {};
  for (int dy = 0; dy < t.s; ++dy)
    for (int dx = 0; dx < t.s; ++dx) ++count[t.At(dx, dy)];
  for (int c = 0; c < 16; ++c) {
    const bool floorColour = (c >= roles.firstLayer && c <= roles.lastLayer) || c == roles.numberShadow ||
                             c == roles.numberFace || c == roles.flashShadow || c == roles.flashFace ||
                             c == roles.figure;
    if (count[c] && !floorColour) return -1;
  }
  int fill = -1;
  for (int c = roles.firstLayer; c <= roles.lastLayer; ++c)
    if (c >= 0 && c < 16 && (fill < 0 || count[c] > count[fill])) fill = c;
  return fill >= 0 && count[fill] * 4 >= t.s * t.s ? fill : -1;
}
}  // namespace

bool ClearViewOn() { return clearView; }
void SetClearView(bool on) { clearView = on; }

bool ReadViewSetting() {
  const char* text = std::getenv("DORVEX_VIEW");
  if (!text || !std::strcmp(text, "plain")) return true;
  if (!std::strcmp(text, "clear")) {
    SetClearView(true);
    return true;
  }
  std::fprintf(stderr, "DORVEX_VIEW must be \"clear\" or \"plain\", not \"%s\"\n", text);
  return false;
}

double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b) {
  auto linear = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double ContrastRatio(double a, double b) { return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05); }

void ShowTileClearly(const FloorLayout& floor, int tx, int ty, const uint8_t* pixels, const DacColour* colours,
                     const PixelFormat& format, uint32_t* frame) {
  const FloorColours& roles = floor.colours;
  const Tile t{floor.offset + tx * floor.tileSize, floor.offset + ty * floor.tileSize, floor.tileSize, pixels};
  const int fill = FillColour(roles, t);
  if (fill < 0) return;
  const DacColour ink = InkFor(colours[fill]), halo = Opposite(ink);
  auto put = [&](int dx, int dy, DacColour c) { frame[size_t(t.y0 + dy) * ScreenWidth + t.x0 + dx] = format.Pack(c); };

  // A number being thinned: its shadow, where it shows, marks where its digits are.
  int flashLeft = t.s, flashTop = t.s, flashRight = -1, flashBottom = -1;
  for (int dy = 0; dy < t.s; ++dy)
    for (int dx = 0; dx < t.s; ++dx)
      if (t.At(dx, dy) == roles.flashShadow) {
        flashLeft = std::min(flashLeft, dx - 1), flashRight = std::max(flashRight, dx - 1);
        flashTop = std::min(flashTop, dy - 1), flashBottom = std::max(flashBottom, dy - 1);
      }
  auto figureFace = [&](int dx, int dy) {
    return dx < t.s && dy < t.s && t.At(dx, dy) == roles.figure && !OnFigureRing(roles, dx, dy, t.s);
  };

  for (int dy = 0; dy < t.s; ++dy)
    for (int dx = 0; dx < t.s; ++dx) {
      const int c = t.At(dx, dy);
      if (c == roles.numberFace) {
        put(dx, dy, ink);
      } else if (c == roles.numberShadow || c == roles.flashShadow) {
        put(dx, dy, halo);
      } else if (c == roles.figure) {
        put(dx, dy, OnFigureRing(roles, dx, dy, t.s) ? Dash(dx, dy) : ink);
      } else if (c == roles.flashFace && dx >= flashLeft && dx <= flashRight && dy >= flashTop &&
                 dy <= flashBottom) {
        put(dx, dy, ink);
      } else if (dx > 0 && dy > 0 && figureFace(dx - 1, dy - 1)) {
        put(dx, dy, halo);  // the figure's number has a shadow of a layer colour
      }
    }
}
