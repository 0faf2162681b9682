#include "hosts/common/screen_shot.h"

#include <cstdio>
#include <vector>

#include "hosts/common/frame_composer.h"
#include "hosts/common/png_write.h"

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

// While the graphics are closed the shot shows the text screen. A raw dump
// holds the screen's colour numbers and the DAC, as the program left them.
bool WriteScreenShot(const std::string& file) {
  const ShownScreen shown = CurrentShownScreen();
  const int n = ScreenWidth * ScreenHeight;
  if (EndsWith(file, ".png")) {  // what the player sees: the clear view when it is on
    const std::vector<uint32_t> frame = ComposeScreen();  // bytes R, G, B, A
    std::vector<uint8_t> rgb(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
      rgb[3 * i] = uint8_t(frame[i]);
      rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
      rgb[3 * i + 2] = uint8_t(frame[i] >> 16);
    }
    return WritePng(file, ScreenWidth, ScreenHeight, rgb.data());
  }
  std::FILE* fp = std::fopen(file.c_str(), "wb");
  if (!fp) return false;
  bool ok = std::fwrite(shown.pixels, 1, n, fp) == size_t(n);
  for (const DacColour& d : shown.colours) {
    uint8_t rgb[3] = {d.r, d.g, d.b};
    ok = ok && std::fwrite(rgb, 1, 3, fp) == 3;
  }
  return std::fclose(fp) == 0 && ok;
}
