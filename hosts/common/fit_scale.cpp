#include "hosts/common/fit_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr int W = 640, H = 480;

// How one row or column of screen pixels takes from the game pixels: screen
// pixel i covers game pixels first[i] .. first[i] + count[i] - 1 with the
// weights given (out of 256).
struct Taps {
  std::vector<int> first, count, weights;  // weights: MaxTaps per screen pixel
  static constexpr int MaxTaps = 8;
};

// Screen pixel i spans [i, i + 1) of `size` screen pixels over `source` game pixels.
Taps TapsFor(int size, int source) {
  Taps t;
  t.first.resize(size_t(size));
  t.count.resize(size_t(size));
  t.weights.assign(size_t(size) * Taps::MaxTaps, 0);
  const double step = double(source) / size;  // game pixels per screen pixel
  for (int i = 0; i < size; ++i) {
    const double a = i * step, b = std::min(double(source), (i + 1) * step);
    const int first = std::min(source - 1, int(std::floor(a)));
    int last = std::min(source - 1, int(std::ceil(b)) - 1);
    last = std::min(last, first + Taps::MaxTaps - 1);
    int* w = &t.weights[size_t(i) * Taps::MaxTaps];
    int sum = 0;
    for (int g = first; g <= last; ++g) {
      const double cover = std::min(b, double(g + 1)) - std::max(a, double(g));
      w[g - first] = int(std::lround(cover / (b - a) * 256));
      sum += w[g - first];
    }
    w[0] += 256 - sum;  // the weights add up to 256 exactly
    if (last > first && w[last - first] == 0) --last;
    t.first[size_t(i)] = first;
    t.count[size_t(i)] = last - first + 1;
  }
  return t;
}

// The taps of the current picture size, made again only when it changes.
const Taps& CachedTaps(int size, int source, int& cachedSize, Taps& cache) {
  if (cachedSize != size) {
    cache = TapsFor(size, source);
    cachedSize = size;
  }
  return cache;
}

// a and b mixed, b weighing w of 256: two channels at a time.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w + 0x800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// A screen pixel of an upscaled picture: at most two game pixels each way.
inline uint32_t Blend2(const uint32_t* top, const uint32_t* bottom, uint32_t wy, int x, int nx, uint32_t wx) {
  const uint32_t upper = nx > 1 ? Mix(top[x], top[x + 1], wx) : top[x];
  if (!bottom) return upper;
  const uint32_t lower = nx > 1 ? Mix(bottom[x], bottom[x + 1], wx) : bottom[x];
  return Mix(upper, lower, wy);
}

uint32_t Blend(const uint32_t* const* rows, const int* rowWeights, int nRows, const int* colWeights, int first,
               int nCols) {
  uint32_t sum[4] = {0, 0, 0, 0};
  for (int r = 0; r < nRows; ++r)
    for (int c = 0; c < nCols; ++c) {
      const uint32_t p = rows[r][first + c];
      const uint32_t w = uint32_t(rowWeights[r] * colWeights[c]);
      for (int k = 0; k < 4; ++k) sum[k] += ((p >> (8 * k)) & 255) * w;
    }
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) out |= ((sum[k] + 32768) >> 16) << (8 * k);
  return out;
}
}  // namespace

PicturePlace PlacePicture(int areaW, int areaH, ScaleMode mode) {
  PicturePlace p;
  const int whole = std::min(areaW / W, areaH / H);
  const double fit = std::min(double(areaW) / W, double(areaH) / H);
  if (mode == ScaleMode::Whole || (whole >= 1 && whole >= WholeEnough * fit)) {
    p.whole = std::max(1, whole);
    p.w = W * p.whole;
    p.h = H * p.whole;
  } else {
    const int quarter = std::max(1, int(fit * W / 4));  // 4:3 exactly: square pixels
    p.w = 4 * quarter;
    p.h = 3 * quarter;
  }
  p.x = std::max(0, (areaW - p.w) / 2);
  p.y = std::max(0, (areaH - p.h) / 2);
  return p;
}

bool ParseScaleMode(const char* text, ScaleMode& mode) {
  if (!std::strcmp(text, "whole")) {
    mode = ScaleMode::Whole;
    return true;
  }
  mode = ScaleMode::Fit;
  if (!std::strcmp(text, "fit")) return true;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return *text && !*end && n >= 1 && n <= 16;
}

AreaRect ResampleRect(const uint32_t* frame, int x, int y, int w, int h, const PicturePlace& place, uint32_t* area,
                      int pitch, int clipW, int clipH) {
  static thread_local int cachedW = -1, cachedH = -1;
  static thread_local Taps colTaps, rowTaps;
  const Taps& cols = CachedTaps(place.w, W, cachedW, colTaps);
  const Taps& rows = CachedTaps(place.h, H, cachedH, rowTaps);
  // The screen pixels that take anything from the rectangle, with the one beside each edge.
  const int left = std::max(0, int(std::floor(double(x) * place.w / W)) - 1);
  const int right = std::min({place.w, int(std::ceil(double(x + w) * place.w / W)) + 1, clipW - place.x});
  const int top = std::max(0, int(std::floor(double(y) * place.h / H)) - 1);
  const int bottom = std::min({place.h, int(std::ceil(double(y + h) * place.h / H)) + 1, clipH - place.y});
  if (left >= right || top >= bottom) return {};
  for (int oy = top; oy < bottom; ++oy) {
    const uint32_t* source[Taps::MaxTaps];
    const int n = rows.count[size_t(oy)];
    for (int r = 0; r < n; ++r) source[r] = frame + size_t(rows.first[size_t(oy)] + r) * W;
    const int* rw = &rows.weights[size_t(oy) * Taps::MaxTaps];
    uint32_t* out = area + size_t(place.y + oy) * pitch + place.x;
    if (place.w >= W && place.h >= H && n <= 2) {  // enlarged: the quick way
      const uint32_t* bottom = n > 1 ? source[1] : nullptr;
      const uint32_t wy = n > 1 ? uint32_t(rw[1]) : 0;
      for (int ox = left; ox < right; ++ox)
        out[ox] = Blend2(source[0], bottom, wy, cols.first[size_t(ox)], cols.count[size_t(ox)],
                         uint32_t(cols.weights[size_t(ox) * Taps::MaxTaps + 1]));
      continue;
    }
    for (int ox = left; ox < right; ++ox)
      out[ox] = Blend(source, rw, n, &cols.weights[size_t(ox) * Taps::MaxTaps], cols.first[size_t(ox)],
                      cols.count[size_t(ox)]);
  }
  return {place.x + left, place.y + top, right - left, bottom - top};
}
