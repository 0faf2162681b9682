/*
 * Saves the current screen in a form picked by the file name: an RGB PNG, or raw bytes, one per
 * pixel, followed by 16 palette entries. Pixels and colours switch together between graphics and
 * text.
 */
#include "platform/headless/screen_shot.h"

#include <cstdio>
#include <vector>

#include "platform/graph.h"
#include "platform/png_write.h"
#include "platform/screen.h"
#include "platform/text_font.h"
#include "platform/vga.h"

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// Scales a level of 0 to 63 up to 0 to 255, rounded to nearest: 42 gives (10710 + 31) / 63 = 170.
uint8_t To8Bit(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }

// The colours of the text screen: the standard ones a text mode set loads.
DacColour TextModeColour(int c) {
  const uint8_t low = (c & 8) ? 21 : 0, high = uint8_t(low + 42);
  // Colour 6 is brown; the bit rule below would give the dark yellow {42, 42, 0}.
  if (c == 6) return {42, 21, 0};
  return {(c & 4) ? high : low, (c & 2) ? high : low, (c & 1) ? high : low};
}
}  // namespace

// While the graphics are closed the shot shows the text screen.
bool WriteScreenShot(const std::string& file) {
  static uint8_t text[ScreenWidth * ScreenHeight];
  const bool graphics = GraphicsOpen();
  if (!graphics) DrawTextScreen(text);
  const uint8_t* pixels = graphics ? ScreenPixels() : text;
  auto colour = [graphics](int c) { return graphics ? ShownColour(c) : TextModeColour(c); };
  const int n = ScreenWidth * ScreenHeight;
  if (EndsWith(file, ".png")) {
    std::vector<uint8_t> rgb(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
      DacColour c = colour(pixels[i]);
      rgb[3 * i] = To8Bit(c.r);
      rgb[3 * i + 1] = To8Bit(c.g);
      rgb[3 * i + 2] = To8Bit(c.b);
    }
    return WritePng(file, ScreenWidth, ScreenHeight, rgb.data());
  }
  std::FILE* fp = std::fopen(file.c_str(), "wb");
  if (!fp) return false;
  bool ok = std::fwrite(pixels, 1, n, fp) == size_t(n);
  // The raw form keeps palette levels at 0 to 63, unscaled.
  for (int c = 0; c < 16; ++c) {
    DacColour d = colour(c);
    uint8_t rgb[3] = {d.r, d.g, d.b};
    ok = ok && std::fwrite(rgb, 1, 3, fp) == 3;
  }
  // fclose stands first so that the file is closed even after a failed write.
  return std::fclose(fp) == 0 && ok;
}
