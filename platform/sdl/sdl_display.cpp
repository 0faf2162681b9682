/*
 * Shows the emulated screen in an SDL window, scaled by whole numbers and centred. Present fetches
 * the surface and layout, picks graphics or text pixels, and then either repaints everything or
 * hands the dirty rectangle to PushChanged. Convert writes colour numbers to the surface through
 * palette_. shown_ holds the frame as last converted, so it must be updated with each conversion
 * for the tile comparison to hold.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/png_write.h"
#include "platform/screen.h"
#include "platform/text_font.h"
#include "platform/vga.h"

namespace {
constexpr int W = ScreenWidth, H = ScreenHeight;
constexpr int Tile = 16;       // changes are found and pushed in tiles of 16 x 16
constexpr int MaxRects = 256;  // beyond that one rectangle round all of them is cheaper
// The text screen: 80 x 25 cells of 8 x 16 in the middle of the 640 x 480 frame.
constexpr int TextTop = (H - ConsoleRows * FontHeight) / 2;
constexpr uint8_t TextInk = 7, TextPaper = 0;

uint8_t To8Bit(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }
}  // namespace

int SdlDisplay::DefaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // Leaves a margin of 32 by 64 pixels around the window. A usable area of 1920 x 1040 gives
  // min(1888 / 640, 976 / 480) = 2.
  return std::max(1, std::min((usable.w - 32) / W, (usable.h - 64) / H));
}

bool SdlDisplay::Open(int scale) {
  window_ = SDL_CreateWindow("DORVEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale,
                             H * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, W, H);
  shown_.assign(size_t(W) * H, 0);
  textScreen_.assign(size_t(W) * H, TextPaper);
  return Prepare();
}

void SdlDisplay::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  // The surface belongs to the window and goes with it, so it is not freed separately.
  surface_ = nullptr;
}

void SdlDisplay::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaintAll_ = true;
}

// Fetches the window surface (it is made anew after a resize) and places the frame in it.
bool SdlDisplay::Prepare() {
  surface_ = SDL_GetWindowSurface(window_);
  // Convert and WriteWindowPng address the surface as 32-bit pixels, so other depths are refused.
  if (!surface_ || surface_->format->BytesPerPixel != 4) return false;
  Layout l;
  // A 1920 x 1080 surface gives scale min(3, 2) = 2, with the frame at x = 320 and y = 60.
  l.scale = std::max(1, std::min(surface_->w / W, surface_->h / H));
  l.x = (surface_->w - W * l.scale) / 2;
  l.y = (surface_->h - H * l.scale) / 2;
  if (!(l == layout_)) {
    layout_ = l;
    repaintAll_ = true;
  }
  return true;
}

void SdlDisplay::RenderTextScreen() {
  const char* cells = ConsoleCells();
  for (int row = 0; row < ConsoleRows; ++row)
    for (int col = 0; col < ConsoleColumns; ++col) {
      const uint8_t* glyph = FontGlyph(static_cast<unsigned char>(cells[row * ConsoleColumns + col]));
      for (int r = 0; r < FontHeight; ++r) {
        // With TextTop at 40, the cell in row 1, column 2 starts at x = 16, y = 56.
        uint8_t* out = &textScreen_[size_t(TextTop + row * FontHeight + r) * W + col * FontWidth];
        for (int x = 0; x < FontWidth; ++x) out[x] = (glyph[r] & (0x80 >> x)) ? TextInk : TextPaper;
      }
    }
}

void SdlDisplay::Present(bool graphics) {
  if (!Prepare()) return;
  if (graphics != showingGraphics_) {
    showingGraphics_ = graphics;
    repaintAll_ = true;
  }
  const uint8_t* source;
  // Fetched in both modes. Text mode replaces it below, and a return to graphics repaints
  // everything, so nothing is lost.
  ScreenRect dirty = TakeDirtyRect();
  if (graphics) {
    source = ScreenPixels();
    // New colours leave the colour numbers as they were, so comparing with shown_ would find no
    // change.
    if (DacGeneration() != dacGeneration_) {  // a palette change shows everywhere at once
      dacGeneration_ = DacGeneration();
      repaintAll_ = true;
    }
    if (repaintAll_)
      for (int c = 0; c < 16; ++c) {
        DacColour d = ShownColour(c);
        palette_[c] = SDL_MapRGB(surface_->format, To8Bit(d.r), To8Bit(d.g), To8Bit(d.b));
      }
  } else {
    source = textScreen_.data();
    if (ConsoleGeneration() != consoleGeneration_ || repaintAll_) {
      consoleGeneration_ = ConsoleGeneration();
      RenderTextScreen();
      // The whole frame is marked, but the tile comparison still limits the push to tiles whose
      // text changed.
      dirty = {0, 0, W - 1, H - 1};
    } else {
      dirty = {};
    }
    // Overwrites two graphics entries; the switch back sets repaintAll_, which reloads all 16.
    palette_[TextPaper] = SDL_MapRGB(surface_->format, 0, 0, 0);
    palette_[TextInk] = SDL_MapRGB(surface_->format, 170, 170, 170);
  }

  if (repaintAll_) {
    // Clears the borders too, which Convert does not touch.
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    Convert(source, 0, 0, W - 1, H - 1);
    std::memcpy(shown_.data(), source, shown_.size());
    SDL_UpdateWindowSurface(window_);
    repaintAll_ = false;
    return;
  }
  if (!dirty.Empty()) PushChanged(source, dirty.x1, dirty.y1, dirty.x2, dirty.y2);
}

// Within the rectangle written since the last frame, finds the tiles whose
// pixels really differ from what the window shows and pushes only those, a
// run of changed tiles in a tile row as one rectangle.
void SdlDisplay::PushChanged(const uint8_t* source, int x1, int y1, int x2, int y2) {
  rects_.clear();
  const int s = layout_.scale;
  int bx1 = W, by1 = H, bx2 = -1, by2 = -1;
  // Takes inclusive frame coordinates, records the window rectangle and widens the bounding box
  // kept for the MaxRects case.
  auto push = [&](int rx1, int ry1, int rx2, int ry2) {
    Convert(source, rx1, ry1, rx2, ry2);
    for (int y = ry1; y <= ry2; ++y)
      std::memcpy(&shown_[size_t(y) * W + rx1], &source[size_t(y) * W + rx1], size_t(rx2 - rx1 + 1));
    rects_.push_back({layout_.x + rx1 * s, layout_.y + ry1 * s, (rx2 - rx1 + 1) * s, (ry2 - ry1 + 1) * s});
    bx1 = std::min(bx1, rx1), by1 = std::min(by1, ry1);
    bx2 = std::max(bx2, rx2), by2 = std::max(by2, ry2);
  };
  // Rounds down to a tile edge: y1 = 37 starts at 32.
  for (int ty = y1 / Tile * Tile; ty <= y2; ty += Tile) {
    const int ty2 = std::min(ty + Tile, H) - 1;
    // runStart is -1 while no run of changed tiles is open.
    int runStart = -1, runEnd = -1;
    for (int tx = x1 / Tile * Tile; tx <= x2; tx += Tile) {
      const int tx2 = std::min(tx + Tile, W) - 1;
      bool changed = false;
      for (int y = ty; y <= ty2 && !changed; ++y) {
        const size_t at = size_t(y) * W + tx;
        changed = std::memcmp(&source[at], &shown_[at], size_t(tx2 - tx + 1)) != 0;
      }
      if (changed) {
        if (runStart < 0) runStart = tx;
        runEnd = tx2;
      } else if (runStart >= 0) {
        push(runStart, ty, runEnd, ty2);
        runStart = -1;
      }
    }
    // Closes a run that reaches the last tile of the row.
    if (runStart >= 0) push(runStart, ty, runEnd, ty2);
  }
  if (rects_.empty()) return;
  // The box may cover unchanged tiles, which is harmless since the surface already holds their
  // pixels.
  if (rects_.size() > MaxRects)
    rects_.assign(1, {layout_.x + bx1 * s, layout_.y + by1 * s, (bx2 - bx1 + 1) * s, (by2 - by1 + 1) * s});
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
}

// Colour numbers to window pixels, each one a square of scale x scale.
void SdlDisplay::Convert(const uint8_t* source, int x1, int y1, int x2, int y2) {
  const int s = layout_.scale;
  // The pitch is in bytes and may exceed the visible width, so rows are stepped by it and not by
  // surface_->w.
  const int pitch = surface_->pitch / 4;
  uint32_t* pixels = static_cast<uint32_t*>(surface_->pixels);
  const int maxX = surface_->w, maxY = surface_->h;
  for (int y = y1; y <= y2; ++y) {
    const int oy = layout_.y + y * s;
    if (oy >= maxY) break;
    uint32_t* row = pixels + size_t(oy) * pitch;
    const uint8_t* in = source + size_t(y) * W;
    int ox = layout_.x + x1 * s;
    for (int x = x1; x <= x2 && ox < maxX; ++x) {
      // The mask keeps the index within the 16 palette entries.
      const uint32_t v = palette_[in[x] & 15];
      for (int i = 0; i < s && ox < maxX; ++i) row[ox++] = v;
    }
    const int left = layout_.x + x1 * s;
    const size_t bytes = size_t(std::min(ox, maxX) - left) * 4;
    // Only the first window row of each source row is built pixel by pixel; at scale 3 the other
    // two are copies of it.
    for (int i = 1; i < s && oy + i < maxY; ++i)
      std::memcpy(pixels + size_t(oy + i) * pitch + left, row + left, bytes);
  }
}

// Reads the surface back, so the picture has the window's scale and borders, unlike a shot of the
// 640 x 480 frame.
bool SdlDisplay::WriteWindowPng(const std::string& file) {
  if (!Prepare()) return false;
  const int w = surface_->w, h = surface_->h;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  const uint32_t* pixels = static_cast<const uint32_t*>(surface_->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
      SDL_GetRGB(pixels[size_t(y) * (surface_->pitch / 4) + x], surface_->format, &out[0], &out[1], &out[2]);
    }
  return WritePng(file, w, h, rgb.data());
}
