/*
 * Draws into a frame of one byte per pixel and notes changes in two ways: a rectangle around
 * everything drawn, which grows until TakeDirtyRect empties it, and marks on the tiles whose
 * pixels took a new value. The drawing calls require open graphics, so InitGraph comes first; they
 * then clip, write the frame and charge the emulated clock for the work.
 */
#include "pc/graph.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/changed_tiles.h"
#include "pc/clock.h"
#include "pc/costs.h"
#include "pc/floor_layout.h"
#include "pc/host.h"
#include "pc/image_block.h"
#include "pc/program.h"
#include "pc/reset.h"
#include "pc/screen.h"
#include "pc/trace.h"
#include "pc/vga.h"

namespace {
uint8_t frame[ScreenWidth * ScreenHeight];
bool graphicsOpen = false;
int drawColour = 15;
int fillColour = 15;
ScreenRect dirty;

void RequireGraphics() {
  if (!graphicsOpen) GraphicsNotInitialized();
}

// Corners are inclusive, ordered and already clipped by the callers. An empty rectangle is
// replaced, not merged, so its placeholder corners never widen the result.
void MarkDirty(int x1, int y1, int x2, int y2) {
  if (dirty.Empty()) {
    dirty = {x1, y1, x2, y2};
    return;
  }
  dirty.x1 = std::min(dirty.x1, x1);
  dirty.y1 = std::min(dirty.y1, y1);
  dirty.x2 = std::max(dirty.x2, x2);
  dirty.y2 = std::max(dirty.y2, y2);
}

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < ScreenWidth && y < ScreenHeight; }

void Plot(int x, int y, int colour) {
  if (!OnScreen(x, y)) return;
  uint8_t& pixel = frame[y * ScreenWidth + x];
  // Comes before the comparison: the rectangle also covers pixels redrawn in their old colour, the
  // tile marks do not.
  MarkDirty(x, y, x, y);
  if (pixel == uint8_t(colour & 15)) return;
  pixel = uint8_t(colour & 15);
  MarkPlottedPixel(x, y);
}

// One colour from x1 to x2 in row y, marking the tiles whose pixels it changes.
void FillRow(int y, int x1, int x2, uint8_t colour) {
  uint8_t* row = &frame[y * ScreenWidth];
  for (int x = x1; x <= x2;) {
    // The last pixel of x's tile, or x2 if nearer. Were tiles 16 wide, x = 20 would give (20 / 16
    // + 1) * 16 - 1 = 31.
    const int end = std::min(x2, (x / ChangedTileSize + 1) * ChangedTileSize - 1);
    // Must run before the memset, which would wipe out the difference it looks for.
    for (int i = x; i <= end; ++i)
      if (row[i] != colour) {
        MarkTileOfPixel(x, y);
        break;
      }
    std::memset(row + x, colour, size_t(end - x + 1));
    x = end + 1;
  }
}

// Clips and fills a rectangle; returns the number of pixels written.
uint64_t Fill(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Needs ordered corners. A rectangle wholly off screen comes out crossed: x from 700 to 710
  // becomes 700 to 639, and 0 pixels are counted.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  y2 = std::min(y2, ScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return 0;
  for (int y = y1; y <= y2; ++y) FillRow(y, x1, x2, uint8_t(colour & 15));
  MarkDirty(x1, y1, x2, y2);
  return uint64_t(x2 - x1 + 1) * (y2 - y1 + 1);
}

// Bresenham's line for every direction, both ends included. From (0,0) to (2,1) err starts at 1
// and the pixels are (0,0), (1,1), (2,1). Steps off the screen are counted too, although Plot
// drops them.
uint64_t DrawLine(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  uint64_t count = 0;
  for (;;) {
    Plot(x1, y1, drawColour);
    ++count;
    if (x1 == x2 && y1 == y2) break;
    // Taken once for both tests, so a single pass can step in x and y together.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  return count;
}
}  // namespace

void ResetGraph() {
  std::memset(frame, 0, sizeof frame);
  graphicsOpen = false;
  drawColour = fillColour = 15;
  dirty = ScreenRect{};
}

void InitGraph() {
  if (TraceEnabled()) TraceEvent("InitGraph");
  graphicsOpen = true;
  // FillRow rather than a plain memset, so that tiles still holding an earlier picture are marked
  // as changed.
  for (int y = 0; y < ScreenHeight; ++y) FillRow(y, 0, ScreenWidth - 1, 0);
  MarkDirty(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  drawColour = 15;
  fillColour = 15;
  LoadModeDac();
  // An empty layout has size 0, so Shown() is false until a floor is set again.
  SetFloorLayout({});
  CurrentHost().DisplayModeChanged(true);
}

// The frame keeps its pixels; the next InitGraph clears them.
void CloseGraph() {
  if (TraceEnabled()) TraceEvent("CloseGraph");
  graphicsOpen = false;
  CurrentHost().DisplayModeChanged(false);
}

bool GraphicsOpen() { return graphicsOpen; }

void SetColor(int color) {
  RequireGraphics();
  drawColour = color & 15;
}

void SetFillStyle(int pattern, int color) {
  RequireGraphics();
  (void)pattern;  // the game fills solid only
  fillColour = color & 15;
}

void Bar(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  AdvanceClockNanos(Fill(x1, y1, x2, y2, fillColour) * cost::BarPixelNanos);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  // Each side counts both its ends, so corners are charged twice: a 10 by 10 outline costs 40
  // pixels, not 36.
  uint64_t n = DrawLine(x1, y1, x2, y1) + DrawLine(x2, y1, x2, y2) + DrawLine(x2, y2, x1, y2) +
               DrawLine(x1, y2, x1, y1);
  AdvanceClockNanos(n * cost::LinePixelNanos);
}

void Line(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  AdvanceClockNanos(DrawLine(x1, y1, x2, y2) * cost::LinePixelNanos);
}

void PutPixel(int x, int y, int color) {
  RequireGraphics();
  Plot(x, y, color);
  AdvanceClock(cost::PutPixelCall);
}

int GetPixel(int x, int y) {
  RequireGraphics();
  AdvanceClock(cost::PutPixelCall);
  return OnScreen(x, y) ? frame[y * ScreenWidth + x] : 0;
}

unsigned ImageSize(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  return unsigned(ImageBlockSize(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1));
}

void GetImage(int x1, int y1, int x2, int y2, ImageBlock& block) {
  RequireGraphics();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (ImageBlockSize(w, h) > block.size()) return;  // it would write past the block
  // Pixels off the screen stay 0 in the block.
  std::vector<uint8_t> pixels(std::size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (OnScreen(x1 + x, y1 + y)) pixels[std::size_t(y) * w + x] = frame[(y1 + y) * ScreenWidth + x1 + x];
  std::vector<uint8_t> encoded = EncodeImageBlock(w, h, pixels.data());
  std::memcpy(block.data(), encoded.data(), encoded.size());
  AdvanceClockNanos(uint64_t(w) * h * cost::ImagePixelNanos);
}

void PutImage(int x, int y, const ImageBlock& block, int op) {
  RequireGraphics();
  (void)op;  // plain copy
  if (block.size() < 4) return;
  const uint8_t* bytes = block.data();
  const int w = (bytes[0] | (bytes[1] << 8)) + 1;
  const int h = (bytes[2] | (bytes[3] << 8)) + 1;
  if (ImageBlockSize(w, h) > block.size()) return;  // it would read past the block
  // Only the right edge refuses the whole image, and without charging time; the other edges clip
  // it. x + w = 640 still draws.
  if (x + w > ScreenWidth) return;  // the library draws nothing across the right edge
  const int B = (w - 1) / 8 + 1;
  const int x1 = std::max(x, 0), y1 = std::max(y, 0);
  const int y2 = std::min(y + h - 1, ScreenHeight - 1);
  // Eight pixels at a time: each plane byte spreads into one bit of eight pixel bytes.
  static const auto spread = [] {
    // Built on the first call. The leftmost bit goes to the lowest byte, which the memcpy below
    // makes the first pixel on a little-endian machine: 0x80 gives 1.
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) t[b] |= uint64_t(1) << (8 * i);
    return t;
  }();
  for (int sy = y1; sy <= y2; ++sy) {
    // Rows above the screen are skipped here: with y = -3 the first row drawn is the image's row
    // 3.
    const uint8_t* row = bytes + 4 + std::size_t(sy - y) * 4 * B;
    uint8_t* out = &frame[sy * ScreenWidth];
    // One bit per tile column, so a screen row may span at most 64 tiles.
    uint64_t changedTiles = 0;
    for (int byte = 0; byte < B; ++byte) {
      // Plane 3 is stored first and weighs 8. Leading bits 1, 0, 1, 0 in the four plane rows make
      // the leftmost pixel 10.
      const uint64_t eight = spread[row[byte]] << 3 | spread[row[B + byte]] << 2 |
                             spread[row[2 * B + byte]] << 1 | spread[row[3 * B + byte]];
      uint8_t pixels[8];
      std::memcpy(pixels, &eight, 8);
      for (int i = 0; i < 8; ++i) {
        const int px = byte * 8 + i, sx = x + px;
        // Leaves out the padding bits past column w - 1 and the columns left of the screen.
        if (px < w && sx >= x1 && out[sx] != pixels[i]) {
          out[sx] = pixels[i];
          changedTiles |= uint64_t(1) << (sx / ChangedTileSize);
        }
      }
    }
    MarkTilesInRow(sy / ChangedTileSize, changedTiles);
  }
  // The first test fails for an image wholly left of the screen, the second for one above or below
  // it.
  if (x1 < x + w && y1 <= y2) MarkDirty(x1, y1, x + w - 1, y2);
  AdvanceClockNanos(uint64_t(w) * h * cost::ImagePixelNanos);
}

const uint8_t* ScreenPixels() { return frame; }

ScreenRect TakeDirtyRect() {
  ScreenRect r = dirty;
  dirty = ScreenRect{};
  return r;
}
