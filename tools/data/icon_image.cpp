/*
 * Turns a palette picture into the RGB bytes of a square icon. LayOutIcon picks the drawn size and
 * margin first. IconRgb then fills the margin with colour 15 and takes each remaining pixel from
 * one source pixel, or from Averaged when the scale is not a whole number.
 */
#include "icon_image.h"

#include <cmath>

namespace {

double ToLinear(uint8_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t FromLinear(double c) {
  double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255));
}

struct Rgb8 {
  uint8_t c[3];
};

Rgb8 Colour(const palettes::Palette& pal, int n) {
  const palettes::Rgb6& c = pal[n & 15];
  return {{palettes::To8(c.r), palettes::To8(c.g), palettes::To8(c.b)}};
}

// The weight of source cell `i` in the output span [from, to) of source units.
double Overlap(double from, double to, int i) {
  return std::fmax(0.0, std::fmin(to, i + 1.0) - std::fmax(from, double(i)));
}

// One output pixel of the picture drawn `side` pixels wide, averaged over the
// source cells it covers, in linear light.
Rgb8 Averaged(const Picture& p, const palettes::Palette& pal, int side, int x, int y) {
  // At side 180 a picture 120 wide gives step 2/3, so output pixel 1 spans 0.667 to 1.333 and
  // weighs cells 0 and 1 equally.
  const double step = double(p.w) / side;
  const double x0 = x * step, x1 = x0 + step, y0 = y * step, y1 = y0 + step;
  double sum[3] = {0, 0, 0}, weight = 0;
  for (int sy = int(y0); sy < p.h && sy < y1; ++sy)
    for (int sx = int(x0); sx < p.w && sx < x1; ++sx) {
      double w = Overlap(x0, x1, sx) * Overlap(y0, y1, sy);
      Rgb8 c = Colour(pal, p.pixels[sy * p.w + sx]);
      for (int k = 0; k < 3; ++k) sum[k] += w * ToLinear(c.c[k]);
      weight += w;
    }
  Rgb8 out;
  for (int k = 0; k < 3; ++k) out.c[k] = FromLinear(sum[k] / weight);
  return out;
}

}  // namespace

IconLayout LayOutIcon(int size, bool maskable) {
  const int room = size * (maskable ? 9 : 15) / 16;
  const int whole = room / 120;
  // Whole scales must fill three quarters of the room: size 512 has room 480 and draws at 480, but
  // size 192 has room 180, where 120 is too small, so it is smoothed to 180.
  if (whole >= 1 && whole * 120 * 4 >= room * 3) return {whole * 120, (size - whole * 120) / 2, false};
  return {room, (size - room) / 2, true};
}

std::vector<uint8_t> IconRgb(const Picture& p, const palettes::Palette& pal, int size, bool maskable) {
  const IconLayout at = LayOutIcon(size, maskable);
  // Used only unsmoothed, where side is a multiple of 120; the lookup relies on a 120 x 120
  // picture.
  const int scale = at.side / p.w;
  std::vector<uint8_t> rgb(size_t(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int px = x - at.offset, py = y - at.offset;
      Rgb8 c = Colour(pal, 15);
      if (px >= 0 && py >= 0 && px < at.side && py < at.side)
        c = at.smoothed ? Averaged(p, pal, at.side, px, py) : Colour(pal, p.pixels[(py / scale) * p.w + px / scale]);
      uint8_t* o = &rgb[(size_t(y) * size + x) * 3];
      o[0] = c.c[0], o[1] = c.c[1], o[2] = c.c[2];
    }
  return rgb;
}
