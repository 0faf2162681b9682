// The title screen: a tufted quilt of blue cushions on a 100 x 100 tile, and a
// star that blooms out of the cushion in the middle of a tile, flashes and
// sinks back. Painted for the title palette: 6..14 a blue ramp from dark to
// light, 4 peach, 5 deep magenta, 15 white.
#include <cmath>

#include "art_pictures.h"

namespace art {
namespace {

constexpr uint8_t Peach = 4, Magenta = 5, BlueDark = 6, BlueLight = 14, White = 15;

constexpr double Cell = TitleSize;
constexpr double Half = Cell / 2;

// Wraps a coordinate into the tile so that everything drawn repeats seamlessly.
double Wrap(double v) { return v - Cell * std::floor(v / Cell); }

// Height of the quilt at p: square cushions turned by 45 degrees, one centred
// on the tile and one on its corners, tufted where four of them meet.
double QuiltHeight(double x, double y) {
  double s = (x + y - Half) * Pi / Cell, t = (x - y + Half) * Pi / Cell;
  return std::sqrt(std::fabs(std::sin(s) * std::sin(t)));
}

// Brightness 0..1 of the quilt lit from the top left.
double QuiltLight(Vec p) {
  const double e = 0.5, depth = 14.0;
  double gx = (QuiltHeight(p.x + e, p.y) - QuiltHeight(p.x - e, p.y)) / (2 * e) * depth;
  double gy = (QuiltHeight(p.x, p.y + e) - QuiltHeight(p.x, p.y - e)) / (2 * e) * depth;
  double n = std::sqrt(gx * gx + gy * gy + 1);
  const double lx = -0.5, ly = -0.62, lz = 0.6, l = std::sqrt(lx * lx + ly * ly + lz * lz);
  double diffuse = (-gx * lx - gy * ly + lz) / (n * l);
  double flat = lz / l;
  return std::clamp(0.55 + 1.1 * (diffuse - flat) - 0.35 * (1 - QuiltHeight(p.x, p.y)), 0.0, 1.0);
}

// The tufting buttons where four cushions meet, and the distance to the nearest.
double ButtonDistance(Vec p) {
  double x = Wrap(p.x), y = Wrap(p.y), d = 1e9;
  for (Vec b : {Vec{Half, 0}, Vec{0, Half}, Vec{Cell, Half}, Vec{Half, Cell}})
    d = std::min(d, Length(Vec{x, y} - b));
  return d;
}

// A four-pointed star of reach r around c, turned by angle; negative inside.
double Star(Vec p, Vec c, double r, double angle) {
  Vec q = Rotate(p - c, -angle);
  double ax = std::fabs(q.x), ay = std::fabs(q.y);
  return (std::sqrt(ax) + std::sqrt(ay) - std::sqrt(r)) * std::sqrt(r) * 0.6;
}

// The stars at an apex: a large one and a thinner one between its points.
uint8_t StarColour(Vec p, Vec c, double r, double angle, uint8_t under) {
  double big = Star(p, c, r, angle);
  double small = Star(p, c, r * 0.68, angle + Pi / 4);
  double d = std::min(big, small);
  if (d >= 0) return under;
  if (d > -1.0) return Magenta;
  double core = Length(p - c);
  if (core < r * 0.16 + 0.8) return White;
  return d > -2.2 - r * 0.04 ? Peach : White;
}

// How far the star has come out of the tile in one frame.
struct Bloom {
  explicit Bloom(int frame)
      : shown(frame < TitleFrames),
        amount((TitleFrames - frame) / double(TitleFrames - 1)),
        ease(std::sin(amount * Pi / 2)),
        starReach(4 + 36 * std::pow(ease, 1.3)),
        turn((1 - ease) * Pi / 2),
        glowReach(6 + 40 * ease),
        ring((amount - 0.55) / 0.45),
        ringRadius(18 + 27 * ring) {}
  bool shown;        // frame 21 is the plain tile
  double amount;     // 0 at the tile, 1 at the flash (frame 1)
  double ease;       // the same, slowing down towards the flash
  double starReach, turn, glowReach;
  double ring;       // above 0 a ring of light widens while the star is at its height
  double ringRadius;
};

uint8_t TitlePixel(Vec p, int x, int y, const Bloom& b) {
  const Vec apex{Half, Half};
  double v = QuiltLight(p), r = Length(p - apex);
  if (b.shown && r < b.glowReach) {
    double k = 1 - r / b.glowReach;
    v += b.ease * 0.8 * k * k;
  }
  uint8_t c = Ramp(v, BlueDark, BlueLight, x, y);
  double button = ButtonDistance(p);
  if (button < 1.6) c = Peach;
  else if (button < 2.6) c = Magenta;
  if (b.ring > 0 && std::fabs(r - b.ringRadius) < 1.4)
    c = Mix(c, r > b.ringRadius ? BlueLight : White, 1.1 - b.ring * 0.6, x, y);
  if (b.shown) c = StarColour(p, apex, b.starReach, b.turn, c);
  return c;
}

}  // namespace

Canvas PaintTitle(int frame) {
  const Bloom bloom(frame);
  Canvas cv(TitleSize, TitleSize, BlueDark);
  for (int y = 0; y < cv.h; ++y)
    for (int x = 0; x < cv.w; ++x) cv.Set(x, y, TitlePixel({x + 0.5, y + 0.5}, x, y, bloom));
  return cv;
}

}  // namespace art
