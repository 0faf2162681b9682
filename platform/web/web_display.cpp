/*
 * Turns colour numbers into RGBA pixels and hands them to the page. Present decides what to
 * repaint, from the dirty rectangle and the DAC's generation for graphics, or from the console's
 * generation for text. Paint then converts that rectangle and calls PageDraw. A change of mode
 * forces a full repaint.
 */
#include "platform/web/web_display.h"

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/screen.h"
#include "platform/text_font.h"
#include "platform/vga.h"
#include "platform/web/page_calls.h"

namespace {
constexpr int W = ScreenWidth, H = ScreenHeight;
// Scales 0..63 to 0..255, rounded to nearest: 21 gives 5386 / 63 = 85, and 63 gives 255.
uint8_t To8Bit(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }
// Bit 3 raises every channel by 21: 4 is {42, 0, 0} and 12 is {63, 21, 21}. Colour 6 is the
// exception, brown instead of dark yellow.
DacColour TextModeColour(int c) {
  const uint8_t low = (c & 8) ? 21 : 0, high = uint8_t(low + 42);
  if (c == 6) return {42, 21, 0};
  return {(c & 4) ? high : low, (c & 2) ? high : low, (c & 1) ? high : low};
}
}  // namespace

void WebDisplay::Present(bool graphics) {
  if (graphics != showingGraphics_) {
    showingGraphics_ = graphics;
    everything_ = true;
  }
  if (graphics) {
    ScreenRect dirty = TakeDirtyRect();
    if (DacGeneration() != dacGeneration_) {  // a palette change shows everywhere at once
      dacGeneration_ = DacGeneration();
      everything_ = true;
    }
    if (everything_) dirty = {0, 0, W - 1, H - 1};
    everything_ = false;
    if (!dirty.Empty()) Paint(ScreenPixels(), true, dirty.x1, dirty.y1, dirty.x2, dirty.y2);
    return;
  }
  if (ConsoleGeneration() == consoleGeneration_ && !everything_) return;
  consoleGeneration_ = ConsoleGeneration();
  everything_ = false;
  DrawTextScreen(text_.data());
  Paint(text_.data(), false, 0, 0, W - 1, H - 1);
}

void WebDisplay::Paint(const uint8_t* source, bool graphics, int x1, int y1, int x2, int y2) {
  uint8_t colours[16][4];
  for (int c = 0; c < 16; ++c) {
    const DacColour d = graphics ? ShownColour(c) : TextModeColour(c);
    colours[c][0] = To8Bit(d.r), colours[c][1] = To8Bit(d.g), colours[c][2] = To8Bit(d.b), colours[c][3] = 255;
  }
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  rgba_.resize(size_t(w) * h * 4);
  uint8_t* out = rgba_.data();
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x, out += 4) {
      const uint8_t* c = colours[source[size_t(y) * W + x] & 15];
      out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = c[3];
    }
  PageDraw(rgba_.data(), x1, y1, w, h);
}
