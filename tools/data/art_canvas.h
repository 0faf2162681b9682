// A small drawing kit for the procedurally painted pictures: a canvas of colour
// numbers, signed-distance shapes (negative inside, in pixels) and ordered
// dithering, so that a few shades of a colour ramp read as smooth light.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace art {

constexpr double Pi = 3.14159265358979323846;

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int width, int height, uint8_t fill) : w(width), h(height), px(width * height, fill) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  void Set(int x, int y, uint8_t c) {
    if (Inside(x, y)) px[y * w + x] = c;
  }
  uint8_t Get(int x, int y) const { return px[y * w + x]; }
};

// 4 x 4 Bayer thresholds in (0, 1); the period 4 divides 100 and 120, so a
// dithered picture still tiles seamlessly.
inline double Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Maps v in [0, 1] onto the colours lo..hi (consecutive numbers), dithered.
inline uint8_t Ramp(double v, int lo, int hi, int x, int y) {
  v = std::clamp(v, 0.0, 1.0) * (hi - lo);
  int base = static_cast<int>(std::floor(v));
  double frac = v - base;
  int c = lo + base + (frac > Bayer(x, y) ? 1 : 0);
  return static_cast<uint8_t>(std::clamp(c, lo, hi));
}

// Dithered choice between two colours: a share of `amount` gets colour b.
inline uint8_t Mix(uint8_t a, uint8_t b, double amount, int x, int y) {
  return amount > Bayer(x, y) ? b : a;
}

struct Vec {
  double x, y;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }
inline Vec Rotate(Vec a, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline Vec Polar(double angle, double r) { return {std::cos(angle) * r, std::sin(angle) * r}; }

// Signed distances.
inline double Circle(Vec p, Vec c, double r) { return Length(p - c) - r; }
inline double Ellipse(Vec p, Vec c, double rx, double ry) {
  // Distance scaled by the smaller radius: exact enough for outlines of a few pixels.
  Vec q{(p.x - c.x) / rx, (p.y - c.y) / ry};
  double k = Length(q);
  return (k - 1.0) * std::min(rx, ry);
}
inline double Capsule(Vec p, Vec a, Vec b, double r) {
  Vec pa = p - a, ba = b - a;
  double t = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9), 0.0, 1.0);
  return Length(pa - ba * t) - r;
}
inline double Box(Vec p, Vec c, double hw, double hh, double round) {
  double dx = std::fabs(p.x - c.x) - hw + round, dy = std::fabs(p.y - c.y) - hh + round;
  double outside = Length({std::max(dx, 0.0), std::max(dy, 0.0)});
  return outside + std::min(std::max(dx, dy), 0.0) - round;
}
inline double Union(double a, double b) { return std::min(a, b); }
inline double Subtract(double a, double b) { return std::max(a, -b); }
inline double Intersect(double a, double b) { return std::max(a, b); }
inline double SmoothUnion(double a, double b, double k) {
  double h = std::clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return b + (a - b) * h - k * h * (1.0 - h);
}

// Paints a shape: pixels within `outline` of the edge get outlineColour, the rest
// of the inside gets what fill returns. Sampled at pixel centres.
using Field = std::function<double(Vec)>;
using Paint = std::function<uint8_t(Vec, int, int)>;
inline void Draw(Canvas& cv, const Field& shape, double outline, uint8_t outlineColour,
                 const Paint& fill) {
  for (int y = 0; y < cv.h; ++y)
    for (int x = 0; x < cv.w; ++x) {
      Vec p{x + 0.5, y + 0.5};
      double d = shape(p);
      if (d >= 0) continue;
      cv.Set(x, y, d > -outline ? outlineColour : fill(p, x, y));
    }
}
// Paints a region known only by an inside test: pixels of it that lie within
// `outline` pixels of a pixel outside it get outlineColour.
using Region = std::function<bool(Vec)>;
inline void DrawRegion(Canvas& cv, const Region& inside, int outline, uint8_t outlineColour,
                       const Paint& fill) {
  std::vector<uint8_t> mask(cv.w * cv.h);
  for (int y = 0; y < cv.h; ++y)
    for (int x = 0; x < cv.w; ++x) mask[y * cv.w + x] = inside({x + 0.5, y + 0.5});
  auto in = [&](int x, int y) {
    return x < 0 || y < 0 || x >= cv.w || y >= cv.h ? inside({x + 0.5, y + 0.5})
                                                    : mask[y * cv.w + x] != 0;
  };
  for (int y = 0; y < cv.h; ++y)
    for (int x = 0; x < cv.w; ++x) {
      if (!mask[y * cv.w + x]) continue;
      bool edge = false;
      for (int dy = -outline; dy <= outline && !edge; ++dy)
        for (int dx = -outline; dx <= outline && !edge; ++dx)
          if (dx * dx + dy * dy <= outline * outline && !in(x + dx, y + dy)) edge = true;
      cv.Set(x, y, edge ? outlineColour : fill({x + 0.5, y + 0.5}, x, y));
    }
}

// Distance to a polyline (for strokes that follow a curve).
inline double Polyline(Vec p, const std::vector<Vec>& pts, double r) {
  double d = 1e9;
  for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, Capsule(p, pts[i - 1], pts[i], r));
  return d;
}

inline Paint Solid(uint8_t c) {
  return [c](Vec, int, int) { return c; };
}

// A small deterministic generator for scattering details (the game's own
// generator is never used by the tools).
struct Scatter {
  uint32_t s;
  explicit Scatter(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  double Unit() { return (Next() >> 8) / 16777216.0; }
  double Range(double a, double b) { return a + (b - a) * Unit(); }
};

}  // namespace art
