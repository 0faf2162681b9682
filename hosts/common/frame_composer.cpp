/*
 * Turns the screen's colour numbers into 32-bit pixels and enlarges them by whole scales for a
 * window. CurrentShownScreen picks the graphics or the text screen, and FrameComposer::Update
 * compares it with what the frame shows, marks the tiles that differ and converts just those
 * through palette_. With the clear view on, the floor tiles touched are then drawn over the
 * converted pixels, so that pass has to come last. Pending and its relatives change nothing, while
 * Update takes the changed tiles and stores the state the next comparison uses. ComposeScreen
 * builds a separate frame from scratch.
 */
#include "hosts/common/frame_composer.h"

#include <algorithm>
#include <cstring>

#include "pc/console.h"
#include "pc/screen.h"
#include "hosts/common/clear_view.h"
#include "hosts/common/screen_shot.h"
#include "hosts/common/text_screen.h"

namespace {
// f(column, row, x0, y0, tile size) for every tile of the floor.
template <class F>
void ForEachFloorTile(const FloorLayout& floor, F f) {
  // One offset serves both axes: with offset 40 and size 40, tile (2, 1) starts at x 120, y 80.
  const int s = floor.tileSize, o = floor.offset;
  for (int ty = 0; ty < floor.size; ++ty)
    for (int tx = 0; tx < floor.size; ++tx) f(tx, ty, o + tx * s, o + ty * s, s);
}

// The colours of the text screen: the standard ones a text mode set loads.
DacColour TextModeColour(int c) {
  // Bit 3 lifts every channel by 21: colour 1 is (0, 0, 42) and colour 9 is (21, 21, 63). Colour 6
  // breaks the pattern with half its green, brown instead of dark yellow.
  const uint8_t low = (c & 8) ? 21 : 0, high = uint8_t(low + 42);
  if (c == 6) return {42, 21, 0};
  return {(c & 4) ? high : low, (c & 2) ? high : low, (c & 1) ? high : low};
}

uint8_t textScreen[ScreenWidth * ScreenHeight];
uint64_t textScreenGeneration = ~uint64_t(0);

// Redraws only when the console's generation has moved on. Callers get the one shared buffer, so a
// later redraw changes the pixels behind a pointer they kept.
const uint8_t* TextScreen() {
  if (textScreenGeneration != ConsoleGeneration()) {
    DrawTextScreen(textScreen);
    textScreenGeneration = ConsoleGeneration();
  }
  return textScreen;
}
}  // namespace

void ResetShownScreen() { textScreenGeneration = ~uint64_t(0); }

ShownScreen CurrentShownScreen() {
  if (!GraphicsOpen()) return TextScreenShown();
  ShownScreen s;
  s.graphics = true;
  s.pixels = ScreenPixels();
  for (int c = 0; c < 16; ++c) s.colours[c] = ShownColour(c);
  return s;
}

ShownScreen TextScreenShown() {
  ShownScreen s;
  s.graphics = false;
  s.pixels = TextScreen();
  for (int c = 0; c < 16; ++c) s.colours[c] = TextModeColour(c);
  return s;
}

FrameComposer::FrameComposer(PixelFormat format) : format_(format), frame_(size_t(Width) * Height, 0) {}

// True when a colour differs from what the frame shows.
bool FrameComposer::UpdatePalette(const ShownScreen& shown) {
  bool changed = false;
  for (int c = 0; c < 16; ++c) {
    const uint32_t v = format_.Pack(shown.colours[c]);
    changed = changed || v != palette_[c];
    palette_[c] = v;
  }
  return changed;
}

// A colour written, the text screen changed, the screens or the view switched.
bool FrameComposer::WholeFramePending() const {
  // Only the counter of the screen now showing matters. A colour rewritten with its old value can
  // still make this true, and Update then finds no difference in the packed colours.
  const bool graphics = GraphicsOpen();
  return repaintAll_ || graphics != showingGraphics_ || ClearViewOn() != clearView_ ||
         (graphics ? DacGeneration() != dacGeneration_ : ConsoleGeneration() != consoleGeneration_);
}

bool FrameComposer::Pending() const { return WholeFramePending() || TilesChanged(); }

bool FrameComposer::OnlyFewTilesPending(int most) const {
  // Also true when nothing at all is pending, so ask Pending first, as PresentIfDue does.
  return GraphicsOpen() && !WholeFramePending() && ChangedTileCount() <= most;
}

bool FrameComposer::OnlyFewPixelsPending(int most) const {
  return GraphicsOpen() && !WholeFramePending() && OnlyFewPixelsChanged(most);
}

const TileMap& FrameComposer::Update() {
  const TileMap drawn = TakeChangedTiles();
  dacGeneration_ = DacGeneration();
  const ShownScreen shown = CurrentShownScreen();
  bool all = repaintAll_ || shown.graphics != showingGraphics_;
  // UpdatePalette stands left of the || because it must run even when all is already true;
  // skipped, it would leave Convert using the old colours.
  all = UpdatePalette(shown) || all;  // a colour change shows everywhere at once
  if (!shown.graphics && ConsoleGeneration() != consoleGeneration_) all = true;
  const FloorLayout floor = ClearViewOn() && shown.graphics ? CurrentFloorLayout() : FloorLayout{};
  if (ClearViewOn() != clearView_ || !(floor == floor_)) all = true;
  clearView_ = ClearViewOn();
  floor_ = floor;
  consoleGeneration_ = ConsoleGeneration();
  showingGraphics_ = shown.graphics;
  repaintAll_ = false;

  changed_.Clear();
  if (all)
    changed_.MarkAll();
  else if (shown.graphics)
    changed_ = drawn;
  changed_.ForEachRun([&](int x, int y, int w, int h) { Convert(shown.pixels, x, y, w, h); });
  if (floor_.Shown()) ShowFloorClearly(shown);
  return changed_;
}

// Every floor tile that a changed tile of the frame touches is composed again
// whole and shown the clear way; the frame's tiles it covers count as changed.
void FrameComposer::ShowFloorClearly(const ShownScreen& shown) {
  // Tested against a copy, since the marks added below would otherwise spread from one floor tile
  // to its neighbours.
  const TileMap touched = changed_;
  ForEachFloorTile(floor_, [&](int tx, int ty, int x0, int y0, int s) {
    // The last pixel is x0 + s - 1: with 16-pixel frame tiles, a floor tile of 40 at x 40 ends at
    // 79 and covers columns 2 to 4.
    const int c1 = x0 / ChangedTileSize, c2 = (x0 + s - 1) / ChangedTileSize;
    const int r1 = y0 / ChangedTileSize, r2 = (y0 + s - 1) / ChangedTileSize;
    bool any = false;
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) any = any || touched.Has(c, r);
    if (!any) return;
    Convert(shown.pixels, x0, y0, s, s);
    ShowTileClearly(floor_, tx, ty, shown.pixels, shown.colours, format_, frame_.data());
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) changed_.Mark(c, r);
  });
}

// Leaves the map of changed tiles alone, so a picture taken here costs the FrameComposer no
// update.
std::vector<uint32_t> ComposeScreen() {
  const PixelFormat format;
  const ShownScreen shown = CurrentShownScreen();
  std::vector<uint32_t> frame(size_t(ScreenWidth) * ScreenHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = format.Pack(shown.colours[shown.pixels[i] & 15]);
  if (ClearViewOn() && shown.graphics) {
    const FloorLayout floor = CurrentFloorLayout();
    ForEachFloorTile(floor, [&](int tx, int ty, int, int, int) {
      ShowTileClearly(floor, tx, ty, shown.pixels, shown.colours, format, frame.data());
    });
  }
  return frame;
}
void FrameComposer::Convert(const uint8_t* source, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    const uint8_t* in = source + size_t(row) * Width + x;
    uint32_t* out = &frame_[size_t(row) * Width + x];
    for (int i = 0; i < w; ++i) out[i] = palette_[in[i] & 15];
  }
}

void ScaleRect(const uint32_t* frame, int x, int y, int w, int h, int scale, uint32_t* window, int pitch,
               int clipWidth, int clipHeight) {
  // Only right and bottom are clipped; x and y must not be negative. At scale 2, x 10 and w 5 give
  // columns 20 to 29; a clip width of 27 stops after one column of pixel 13.
  const int left = x * scale, right = std::min((x + w) * scale, clipWidth);
  if (left >= right) return;
  for (int row = y; row < y + h; ++row) {
    const int top = row * scale;
    if (top >= clipHeight) break;
    uint32_t* out = window + size_t(top) * pitch;
    const uint32_t* in = frame + size_t(row) * FrameComposer::Width;
    int ox = left;
    for (int fx = x; ox < right; ++fx)
      for (int i = 0; i < scale && ox < right; ++i) out[ox++] = in[fx];
    // The first window row is finished, so the other scale - 1 rows are copies of it, 4 bytes a
    // pixel.
    for (int i = 1; i < scale && top + i < clipHeight; ++i)
      std::memcpy(out + size_t(i) * pitch + left, out + left, size_t(right - left) * 4);
  }
}
