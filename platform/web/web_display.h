// The canvas: the emulated screen through the DAC, or the text screen while
// the graphics are closed, painted where it changed and not at all when
// nothing did. The page scales the canvas; this side only paints 640 x 480.
#pragma once
#include <cstdint>
#include <vector>

class WebDisplay {
 public:
  void Present(bool graphics);

 private:
  void Paint(const uint8_t* source, bool graphics, int x1, int y1, int x2, int y2);

  bool everything_ = true;
  bool showingGraphics_ = false;
  uint64_t dacGeneration_ = ~uint64_t(0);
  uint64_t consoleGeneration_ = ~uint64_t(0);
  std::vector<uint8_t> text_ = std::vector<uint8_t>(640 * 480);
  std::vector<uint8_t> rgba_;
};
