// What the PC's monitor shows, as colours: the graphics screen through the
// DAC, or the 80 x 25 text screen while the graphics are closed. Every host
// shows its pictures through this: the window, the browser's canvas and the
// screenshots.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/changed_tiles.h"
#include "pc/floor_layout.h"
#include "pc/graph.h"
#include "pc/vga.h"

// The screen as it shows now: 640 x 480 colour numbers and the 16 colours they stand for.
struct ShownScreen {
  const uint8_t* pixels;
  DacColour colours[16];  // 6-bit, as the DAC holds them
  bool graphics;          // false: the text screen
};
ShownScreen CurrentShownScreen();
// Forgets the text screen drawn last (the console starts again with a new run).
void ResetShownScreen();
// The text screen, also while the graphics are open (a host shows it once the program has ended).
ShownScreen TextScreenShown();

// A DAC value (0..63) as an 8-bit channel.
inline uint8_t DacTo8Bit(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }

// Where the 8-bit channels go in a 32-bit pixel. The default is the bytes
// R, G, B, A in memory on a little-endian machine (a canvas's image data).
struct PixelFormat {
  int redShift = 0, greenShift = 8, blueShift = 16;
  uint32_t alpha = 0xFF000000u;  // added to every pixel
  uint32_t Pack(DacColour c) const {
    return uint32_t(DacTo8Bit(c.r)) << redShift | uint32_t(DacTo8Bit(c.g)) << greenShift |
           uint32_t(DacTo8Bit(c.b)) << blueShift | alpha;
  }
};

// A 640 x 480 frame of 32-bit pixels kept up to date with the screen, tile by
// tile. It reads and clears the map of changed tiles, so a program has one.
// With the clear view on (clear_view.h) the floor is shown that way.
class FrameComposer {
 public:
  static constexpr int Width = ScreenWidth, Height = ScreenHeight;
  explicit FrameComposer(PixelFormat format = {});

  // Brings the frame up to what the screen shows now and returns the tiles
  // that differ from the last Update: every one after a change of colours, a
  // switch between the screens or RepaintAll, none when nothing changed.
  const TileMap& Update();
  // The next Update reports every tile (a window uncovered or resized).
  void RepaintAll() { repaintAll_ = true; }
  // Cheap: whether an Update may find something to show (a tile drawn, a
  // colour written, the text screen changed, the screens switched, the clear
  // view switched).
  bool Pending() const;
  // Whether what is pending is no more than `most` tiles drawn (no colour
  // written, no switch, no repaint of everything).
  bool OnlyFewTilesPending(int most) const;
  // Whether what is pending is no more than `most` pixels put on their own.
  bool OnlyFewPixelsPending(int most) const;

  const uint32_t* Pixels() const { return frame_.data(); }
  const PixelFormat& Format() const { return format_; }

 private:
  bool WholeFramePending() const;
  bool UpdatePalette(const ShownScreen& shown);
  void Convert(const uint8_t* source, int x, int y, int w, int h);
  void ShowFloorClearly(const ShownScreen& shown);

  PixelFormat format_;
  std::vector<uint32_t> frame_;
  uint32_t palette_[16] = {};
  TileMap changed_;
  bool repaintAll_ = true;
  bool showingGraphics_ = false;
  uint64_t consoleGeneration_ = ~uint64_t(0);
  uint64_t dacGeneration_ = 0;
  bool clearView_ = false;  // as the frame shows it
  FloorLayout floor_;
};

// Copies the rectangle (x, y, w, h) of a composed frame into a window's
// pixels, each one a square of scale x scale. `window` is the window pixel
// where the frame's top-left corner goes, `pitch` the window's row length in
// pixels; nothing is written at or past (clipWidth, clipHeight), counted from
// the frame's corner.
void ScaleRect(const uint32_t* frame, int x, int y, int w, int h, int scale, uint32_t* window, int pitch,
               int clipWidth, int clipHeight);
