/*
 * Draws the composed frame into the window's surface and tells SDL which parts to show. Drawing
 * and capture both start with Prepare, which fetches the surface and sets repaintAll_ when the
 * pixel format or the picture's place has changed. The composer then reports the changed tiles,
 * and Push scales them and leaves their window rectangles in rects_. Open has to come first, since
 * Prepare needs its window.
 */
#include "hosts/sdl/sdl_display.h"

#include <algorithm>

#include "hosts/common/clear_view.h"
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
  // Whole division rounds down, and the tighter side decides: a usable 1366 x 768 gives min(1334 /
  // 640, 704 / 480) = min(2, 1) = 1.
  return std::max(1, std::min((usable.w - 32) / W, (usable.h - 64) / H));
}

bool SdlDisplay::Open(int scale, ScaleMode mode) {
  mode_ = mode;
  window_ = SDL_CreateWindow("DORVEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale,
                             H * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, W, H);
  ShowTitle();
  return Prepare();
}

void SdlDisplay::ToggleClearView() {
  SetClearView(!ClearViewOn());
  ShowTitle();
}

void SdlDisplay::ShowTitle() {
  SDL_SetWindowTitle(window_, ClearViewOn() ? "DORVEX - clear view (F12)" : "DORVEX");
}

void SdlDisplay::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  // The surface belongs to the window and goes with it, so the pointer is only cleared, never
  // freed here.
  surface_ = nullptr;
}

// The whole screen, then back to the window where it stood; the picture is
// drawn anew each way.
void SdlDisplay::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Noted before the switch, because afterwards the window no longer stands at its old place.
  if (!full) windowed_ = UnmanagedPlaceOf(window_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Rect screen;
  if (!full && windowed_.known && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0)
    PlaceUnmanaged(window_, {screen.x, screen.y, screen.w, screen.h, true});
  if (full) PlaceUnmanaged(window_, windowed_);
  repaintAll_ = true;
}

void SdlDisplay::SetVisible(bool visible) {
  // Present does nothing while hidden, so the surface may be stale by the time the window shows
  // again.
  if (visible && !visible_) repaintAll_ = true;
  visible_ = visible;
}

// Fetches the window surface (it is made anew after a resize) and places the frame in it.
bool SdlDisplay::Prepare() {
  surface_ = SDL_GetWindowSurface(window_);
  // Pixels are written as uint32_t, so only surfaces with four bytes a pixel will do.
  if (!surface_ || surface_->format->BytesPerPixel != 4) return false;
  const PixelFormat format = FormatOf(*surface_->format);
  if (!composer_ || !(composer_->Format() == format)) {
    composer_ = std::make_unique<FrameComposer>(format);
    repaintAll_ = true;
  }
  const PicturePlace place = PlacePicture(surface_->w, surface_->h, mode_);
  if (!(place == place_)) {
    place_ = place;
    repaintAll_ = true;
  }
  return true;
}

void SdlDisplay::Present() {
  if (!visible_ || !Prepare()) return;
  // The picker is no part of the composer's tiles, so a change in it forces a full repaint; noting
  // the generation keeps that to once a change.
  if (PickerChanged()) {
    pickerShown_ = pad_->PickerGeneration();
    repaintAll_ = true;
  }
  if (repaintAll_) composer_->RepaintAll();
  const TileMap& tiles = composer_->Update();
  if (repaintAll_) {
    // Black first, for the bars round the picture: Push draws only inside it and would leave an
    // older picture's edges there.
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
  const uint32_t* source = Source();
  // SDL gives the pitch in bytes; divided by 4 it steps through 32-bit pixels.
  const int s = place_.whole, pitch = surface_->pitch / 4;
  uint32_t* pixels = static_cast<uint32_t*>(surface_->pixels);
  uint32_t* origin = pixels + size_t(place_.y) * pitch + place_.x;
  tiles.ForEachRun([&](int x, int y, int w, int h) {
    if (s > 0) {
      ScaleRect(source, x, y, w, h, s, origin, pitch, surface_->w - place_.x, surface_->h - place_.y);
      // With s = 2 and the picture at (10, 20), a run at (16, 32) of 8 x 16 becomes (42, 84) of 16
      // x 32.
      rects_.push_back({place_.x + x * s, place_.y + y * s, w * s, h * s});
      return;
    }
    const AreaRect r = ResampleRect(source, x, y, w, h, place_, pixels, pitch, surface_->w, surface_->h);
    if (r.w > 0) rects_.push_back({r.x, r.y, r.w, r.h});
  });
}

// The frame, with the picker over it while it is open.
const uint32_t* SdlDisplay::Source() {
  if (!pad_ || !pad_->PickerOpen()) return composer_->Pixels();
  // Drawn on a copy, so the composer's own pixels stay free of the picker and are there unchanged
  // when it closes.
  withPicker_.assign(composer_->Pixels(), composer_->Pixels() + size_t(W) * H);
  pad_->DrawPicker(withPicker_.data(), composer_->Format());
  return withPicker_.data();
}

bool SdlDisplay::WriteWindowPng(const std::string& file) {
  // Nothing is drawn here: the file gets what the surface already holds, so callers wanting the
  // current frame call Present first.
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
