#include "hosts/sdl/sdl_display.h"

#include <algorithm>

#include "hosts/common/png_write.h"
#include "hosts/sdl/window_place.h"

namespace {
constexpr int W = FrameComposer::Width, H = FrameComposer::Height;
constexpr size_t MaxRects = 256;  // beyond that one rectangle round all of them is cheaper

PixelFormat FormatOf(const SDL_PixelFormat& f) {
  return {f.Rshift, f.Gshift, f.Bshift, f.Amask};
}
bool operator==(const PixelFormat& a, const PixelFormat& b) {
  return a.redShift == b.redShift && a.greenShift == b.greenShift && a.blueShift == b.blueShift &&
         a.alpha == b.alpha;
}
}  // namespace

int SdlDisplay::DefaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min((usable.w - 32) / W, (usable.h - 64) / H));
}

bool SdlDisplay::Open(int scale) {
  window_ = SDL_CreateWindow("DORVEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale,
                             H * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, W, H);
  return Prepare();
}

void SdlDisplay::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
}

// The whole screen, then back to the window where it stood; the picture is
// drawn anew each way.
void SdlDisplay::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) windowed_ = UnmanagedPlaceOf(window_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Rect screen;
  if (!full && windowed_.known && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0)
    PlaceUnmanaged(window_, {screen.x, screen.y, screen.w, screen.h, true});
  if (full) PlaceUnmanaged(window_, windowed_);
  repaintAll_ = true;
}

void SdlDisplay::SetVisible(bool visible) {
  if (visible && !visible_) repaintAll_ = true;
  visible_ = visible;
}

// Fetches the window surface (it is made anew after a resize) and places the frame in it.
bool SdlDisplay::Prepare() {
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_ || surface_->format->BytesPerPixel != 4) return false;
  const PixelFormat format = FormatOf(*surface_->format);
  if (!composer_ || !(composer_->Format() == format)) {
    composer_ = std::make_unique<FrameComposer>(format);
    repaintAll_ = true;
  }
  Layout l;
  l.scale = std::max(1, std::min(surface_->w / W, surface_->h / H));
  l.x = std::max(0, (surface_->w - W * l.scale) / 2);  // a window too small shows the top left
  l.y = std::max(0, (surface_->h - H * l.scale) / 2);
  if (!(l == layout_)) {
    layout_ = l;
    repaintAll_ = true;
  }
  return true;
}

void SdlDisplay::Present() {
  if (!visible_ || !Prepare()) return;
  if (repaintAll_) composer_->RepaintAll();
  const TileMap& tiles = composer_->Update();
  if (repaintAll_) {
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    Push(tiles);
    SDL_UpdateWindowSurface(window_);
    repaintAll_ = false;
    return;
  }
  if (tiles.Empty()) return;
  Push(tiles);
  if (rects_.size() > MaxRects) {
    SDL_Rect all = rects_[0];
    for (const SDL_Rect& r : rects_) SDL_UnionRect(&all, &r, &all);
    rects_.assign(1, all);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
}

// Scales the changed runs of tiles into the surface and lists them as window rectangles.
void SdlDisplay::Push(const TileMap& tiles) {
  rects_.clear();
  const int s = layout_.scale;
  uint32_t* origin = static_cast<uint32_t*>(surface_->pixels) + size_t(layout_.y) * (surface_->pitch / 4) + layout_.x;
  tiles.ForEachRun([&](int x, int y, int w, int h) {
    ScaleRect(composer_->Pixels(), x, y, w, h, s, origin, surface_->pitch / 4, surface_->w - layout_.x,
              surface_->h - layout_.y);
    rects_.push_back({layout_.x + x * s, layout_.y + y * s, w * s, h * s});
  });
}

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
