// The game's icon: the mascot's celebration (picture 9 of dorvex.tek) in the
// first colour scheme on a cream square. Without a size it is the 256 x 256
// desktop icon; the web page's icons are made at the sizes browsers ask for,
// "maskable" for launchers that cut icons into circles and other shapes.
//   make_icon DORVEX_TEK OUTPUT_PNG [SIZE [maskable]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "icon_image.h"
#include "hosts/common/png_write.h"

int main(int argc, char** argv) {
  const bool maskable = argc == 5 && std::strcmp(argv[4], "maskable") == 0;
  const int size = argc >= 4 ? std::atoi(argv[3]) : 256;
  if (argc < 3 || argc > 5 || (argc == 5 && !maskable) || size < 16 || size > 4096) {
    std::fprintf(stderr, "usage: make_icon DORVEX_TEK OUTPUT_PNG [SIZE [maskable]]  (SIZE 16..4096)\n");
    return 2;
  }
  std::vector<Picture> tek = ReadPictureFile(argv[1], 120, 120);
  if (tek.size() < 9) {
    std::fprintf(stderr, "make_icon: cannot read the pictures of %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> rgb = IconRgb(tek[8], palettes::Scheme(0), size, maskable);
  if (!WritePng(argv[2], size, size, rgb.data())) {
    std::perror("make_icon");
    return 1;
  }
  return 0;
}
