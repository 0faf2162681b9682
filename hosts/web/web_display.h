// The canvas: what the PC's monitor shows, painted where it changed and not
// at all when nothing did. Between whole scales the page shows a view of the
// picture's fitted size, which this side resamples too (as the window does),
// only where the frame changed; at whole scales the page scales the 640 x 480
// canvas itself.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/common/fit_scale.h"
#include "hosts/common/frame_composer.h"

class WebDisplay {
 public:
  bool Pending() const { return composer_.Pending() || viewResized_; }
  // Whether what is pending is no more than `most` tiles drawn.
  bool OnlyFewTilesPending(int most) const { return !viewResized_ && composer_.OnlyFewTilesPending(most); }
  // Whether what is pending is no more than `most` pixels put on their own.
  bool OnlyFewPixelsPending(int most) const { return !viewResized_ && composer_.OnlyFewPixelsPending(most); }
  // Paints the tiles that changed since the last Present.
  void Present();
  // Whether anything but black has been drawn yet.
  bool ColourShown() const { return !blackShown_; }
  // The text screen, whether or not the graphics are open.
  void PresentTextScreen();
  // The fitted view's size in device pixels (0 x 0: none, a whole scale
  // shows); the next Present paints it whole.
  void SetView(int width, int height);

 private:
  // The page paints the frame's rectangles, and the view's where it shows.
  void Draw(const uint32_t* frame);
  bool AnyLit(const uint32_t* frame) const;
  void WarmUp(const uint32_t* frame);

  FrameComposer composer_;  // bytes R, G, B, A: a canvas's image data
  std::vector<int> rects_;  // x, y, w, h of each run of changed tiles
  std::vector<uint32_t> final_;
  PicturePlace view_;       // the view's size; w = 0 while none shows
  std::unique_ptr<uint32_t[]> viewPixels_;
  std::vector<int> viewRects_;  // x, y, w, h of each view rectangle painted
  bool viewResized_ = false;
  bool blackShown_ = true;  // nothing drawn yet: the page shows black everywhere
};
