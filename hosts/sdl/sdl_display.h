// The window: the emulated screen (or the text screen) at a whole scale,
// centred and letterboxed, drawn straight into the window surface. Only the
// tiles that changed are converted and pushed, because X servers without a
// GPU (Xvfb) copy every pushed pixel in software.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/frame_composer.h"
#include "hosts/sdl/window_place.h"

class SdlDisplay {
 public:
  // The largest whole scale that fits the desktop with room for the window's frame.
  static int DefaultScale();

  bool Open(int scale);  // false when no window can be made (SDL_GetError says why)
  void Close();
  SDL_Window* Window() const { return window_; }
  void ToggleFullscreen();
  void WindowChanged() { repaintAll_ = true; }
  // A minimised or hidden window is not drawn; shown again, it is drawn whole.
  void SetVisible(bool visible);

  // Shows what changed on the screen since the last call.
  void Present();
  // Whether Present would show something new.
  bool Pending() const { return visible_ && (repaintAll_ || !composer_ || composer_->Pending()); }
  bool WriteWindowPng(const std::string& file);

 private:
  struct Layout {
    int scale = 0, x = 0, y = 0;  // the 640 x 480 frame's place in the window
    bool operator==(const Layout&) const = default;
  };
  bool Prepare();
  void Push(const TileMap& tiles);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<FrameComposer> composer_;
  Layout layout_;
  bool repaintAll_ = true;
  bool visible_ = true;
  WindowPlace windowed_;  // where the window stood before fullscreen
  std::vector<SDL_Rect> rects_;
};
