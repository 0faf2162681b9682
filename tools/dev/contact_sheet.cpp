// Preview sheets of the picture files as PNGs: the picture window's pictures in
// the colour schemes, the title pictures in the title palette, and the title
// screen as the lattice of tiles shows it.
//   contact_sheet DATA_DIR OUTPUT_DIR
#include <cstdio>
#include <string>
#include <vector>

#include "tools/data/palettes.h"
#include "tools/data/picture_file.h"
#include "hosts/common/png_write.h"

namespace {

struct Sheet {
  int w, h;
  std::vector<uint8_t> rgb;
  Sheet(int width, int height) : w(width), h(height), rgb(width * height * 3, 64) {}
  void Put(const Picture& p, const palettes::Palette& pal, int x0, int y0, int scale) {
    for (int y = 0; y < p.h * scale; ++y)
      for (int x = 0; x < p.w * scale; ++x) {
        int sx = x0 + x, sy = y0 + y;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        const palettes::Rgb6& c = pal[p.pixels[(y / scale) * p.w + x / scale] & 15];
        uint8_t* o = &rgb[(sy * w + sx) * 3];
        o[0] = palettes::To8(c.r), o[1] = palettes::To8(c.g), o[2] = palettes::To8(c.b);
      }
  }
};

// Pictures in a grid of `columns`, each `scale` times enlarged, 6 pixels apart.
bool WriteGrid(const std::string& path, const std::vector<Picture>& pics,
               const std::vector<palettes::Palette>& rows, int columns, int scale) {
  const int gap = 6, pw = pics[0].w * scale, ph = pics[0].h * scale;
  int perRow = static_cast<int>((pics.size() + columns - 1) / columns);
  int sheetRows = perRow * static_cast<int>(rows.size());
  Sheet s(gap + columns * (pw + gap), gap + sheetRows * (ph + gap));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = 0; i < pics.size(); ++i) {
      int col = static_cast<int>(i) % columns, row = static_cast<int>(r) * perRow + static_cast<int>(i) / columns;
      s.Put(pics[i], rows[r], gap + col * (pw + gap), gap + row * (ph + gap), scale);
    }
  return WritePng(path, s.w, s.h, s.rgb.data());
}

// The title screen: picture 21 on the 100-pixel lattice that starts at (70, 40),
// with two frames of the animation put on cells of it.
bool WriteTitleScreen(const std::string& path, const std::vector<Picture>& log) {
  Sheet s(640, 480);
  for (int y = 40 - 100; y < 480; y += 100)
    for (int x = 70 - 100; x < 640; x += 100) s.Put(log[20], palettes::Title, x, y, 1);
  s.Put(log[0], palettes::Title, 270, 340, 1);
  s.Put(log[9], palettes::Title, 470, 40, 1);
  s.Put(log[15], palettes::Title, 70, 140, 1);
  return WritePng(path, s.w, s.h, s.rgb.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: contact_sheet DATA_DIR OUTPUT_DIR\n");
    return 2;
  }
  std::string data = argv[1], out = argv[2];
  std::vector<Picture> tek = ReadPictureFile(data + "/dorvex.tek", 120, 120);
  std::vector<Picture> log = ReadPictureFile(data + "/dorvex.log", 100, 100);
  if (tek.size() != 11 || log.size() != 21) {
    std::fprintf(stderr, "contact_sheet: picture files missing or broken in %s\n", data.c_str());
    return 1;
  }
  std::vector<palettes::Palette> all;
  for (int n = 0; n < 7; ++n) all.push_back(palettes::Scheme(n));
  all.push_back(palettes::RandomRamp(7, 7, 7));
  all.push_back(palettes::RandomRamp(1, 6, 3));
  all.push_back(palettes::RandomRamp(7, 0, 3));
  bool ok = WriteGrid(out + "/tek_scheme0.png", tek, {palettes::Scheme(0)}, 6, 2) &&
            WriteGrid(out + "/tek_scheme3.png", tek, {palettes::Scheme(3)}, 6, 2) &&
            WriteGrid(out + "/tek_all_schemes.png", tek, all, 11, 1) &&
            WriteGrid(out + "/log.png", log, {palettes::Title}, 7, 2) &&
            WriteTitleScreen(out + "/title_screen.png", log);
  if (!ok) std::perror("contact_sheet");
  return ok ? 0 : 1;
}
