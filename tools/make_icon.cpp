// The desktop icon: the mascot's celebration (picture 9 of dorvex.tek) in the
// first colour scheme, doubled to 240 x 240 on a 256 x 256 cream square.
//   make_icon DORVEX_TEK OUTPUT_PNG
#include <cstdio>
#include <vector>

#include "palettes.h"
#include "picture_file.h"
#include "platform/png_write.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon DORVEX_TEK OUTPUT_PNG\n");
    return 2;
  }
  std::vector<Picture> tek = ReadPictureFile(argv[1], 120, 120);
  if (tek.size() < 9) {
    std::fprintf(stderr, "make_icon: cannot read the pictures of %s\n", argv[1]);
    return 1;
  }
  const int size = 256, border = 8, scale = 2;
  const palettes::Palette pal = palettes::Scheme(0);
  const Picture& p = tek[8];
  std::vector<uint8_t> rgb(size * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int px = (x - border) / scale, py = (y - border) / scale;
      bool inside = x >= border && y >= border && px < p.w && py < p.h;
      const palettes::Rgb6& c = pal[inside ? p.pixels[py * p.w + px] : 15];
      uint8_t* o = &rgb[(y * size + x) * 3];
      o[0] = palettes::To8(c.r), o[1] = palettes::To8(c.g), o[2] = palettes::To8(c.b);
    }
  if (!WritePng(argv[2], size, size, rgb.data())) {
    std::perror("make_icon");
    return 1;
  }
  return 0;
}
