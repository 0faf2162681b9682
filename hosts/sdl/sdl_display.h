// The window: the emulated screen (or the text screen) as large as fits
// (fit_scale.h), centred and letterboxed, drawn straight into the window surface. Only the
// tiles that changed are converted and pushed, because X servers without a
// GPU (Xvfb) copy every pushed pixel in software.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/fit_scale.h"
#include "hosts/common/frame_composer.h"
#include "hosts/common/pad_picker.h"
#include "hosts/sdl/window_place.h"

class SdlDisplay {
 public:
  // The largest whole scale that fits the desktop with room for the window's frame.
  static int DefaultScale();

  // The window at a whole scale; the picture fits it as `mode` says. False
  // when no window can be made (SDL_GetError says why).
  bool Open(int scale, ScaleMode mode = ScaleMode::Fit);
  void Close();
  SDL_Window* Window() const { return window_; }
  void ToggleFullscreen();
  // The clear view on or off (clear_view.h), noted in the title bar.
  void ToggleClearView();
  void WindowChanged() { repaintAll_ = true; }
  // A minimised or hidden window is not drawn; shown again, it is drawn whole.
  void SetVisible(bool visible);

  // Shows what changed on the screen since the last call.
  void Present();
  // Whether Present would show something new.
  bool Pending() const { return visible_ && (repaintAll_ || !composer_ || composer_->Pending() || PickerChanged()); }
  // Whether all that is pending is no more than `most` tiles drawn.
  bool OnlyFewTilesPending(int most) const {
    return !repaintAll_ && composer_ && !PickerChanged() && composer_->OnlyFewTilesPending(most);
  }
  bool OnlyFewPixelsPending(int most) const {
    return !repaintAll_ && composer_ && !PickerChanged() && composer_->OnlyFewPixelsPending(most);
  }
  // The pads' name picker, drawn over the frame while it is open (never on the emulated screen).
  void SetPicker(const PadInput* pad) { pad_ = pad; }
  bool WriteWindowPng(const std::string& file);

 private:
  bool Prepare();
  void ShowTitle();
  void Push(const TileMap& tiles);
  bool PickerChanged() const { return pad_ && pad_->PickerGeneration() != pickerShown_; }
  const uint32_t* Source();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<FrameComposer> composer_;
  ScaleMode mode_ = ScaleMode::Fit;
  PicturePlace place_;  // the 640 x 480 frame's place in the window
  bool repaintAll_ = true;
  bool visible_ = true;
  WindowPlace windowed_;  // where the window stood before fullscreen
  std::vector<SDL_Rect> rects_;
  const PadInput* pad_ = nullptr;
  uint32_t pickerShown_ = 0;
  std::vector<uint32_t> withPicker_;
};
