// The canvas: what the PC's monitor shows, painted where it changed and not
// at all when nothing did. The page scales the canvas; this side paints 640 x 480.
#pragma once
#include <cstdint>
#include <vector>

#include "hosts/common/frame_composer.h"

class WebDisplay {
 public:
  bool Pending() const { return composer_.Pending(); }
  // Paints the tiles that changed since the last Present.
  void Present();
  // The text screen, whether or not the graphics are open.
  void PresentTextScreen();

 private:
  FrameComposer composer_;  // bytes R, G, B, A: a canvas's image data
  std::vector<int> rects_;  // x, y, w, h of each run of changed tiles
  std::vector<uint32_t> final_;
};
