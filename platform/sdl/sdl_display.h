// The window: the emulated screen (or the text screen) at a whole scale,
// centred and letterboxed, drawn straight into the window surface. Only what
// changed since the last frame is converted and pushed, because X servers
// without a GPU (Xvfb) copy every pushed pixel in software.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class SdlDisplay {
 public:
  // The largest whole scale that fits the desktop with room for the window's frame.
  static int DefaultScale();

  bool Open(int scale);  // false when no window can be made (SDL_GetError says why)
  void Close();
  void ToggleFullscreen();
  void WindowChanged() { repaintAll_ = true; }

  // Shows the graphics screen or the text screen as they are now.
  void Present(bool graphics);
  bool WriteWindowPng(const std::string& file);

 private:
  struct Layout {
    int scale = 0, x = 0, y = 0;  // the 640 x 480 frame's place in the window
    bool operator==(const Layout&) const = default;
  };
  bool Prepare();
  void RenderTextScreen();
  void PushChanged(const uint8_t* source, int x1, int y1, int x2, int y2);
  void Convert(const uint8_t* source, int x1, int y1, int x2, int y2);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  Layout layout_;
  bool repaintAll_ = true;
  bool showingGraphics_ = false;
  uint64_t dacGeneration_ = 0;
  uint64_t consoleGeneration_ = ~uint64_t(0);
  uint32_t palette_[16] = {};
  std::vector<uint8_t> shown_;       // the colour numbers the window shows
  std::vector<uint8_t> textScreen_;  // the text screen as colour numbers
  std::vector<SDL_Rect> rects_;
};
