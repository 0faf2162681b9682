// Writes the two picture files of the game: dorvex.tek (the picture window's
// eleven 120 x 120 pictures) and dorvex.log (the title screen's twenty-one
// 100 x 100 pictures), as sequences of 16-colour image blocks.
#include <cstdio>
#include <string>
#include <vector>

#include "art_pictures.h"
#include "pc/image_block.h"

namespace {

bool WritePictures(const std::string& path, int count, art::Canvas (*paint)(int)) {
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  bool ok = true;
  for (int i = 1; i <= count; ++i) {
    art::Canvas cv = paint(i);
    std::vector<uint8_t> block = EncodeImageBlock(cv.w, cv.h, cv.px.data());
    ok = ok && std::fwrite(block.data(), 1, block.size(), fp) == block.size();
  }
  return std::fclose(fp) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures OUTPUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!WritePictures(dir + "/dorvex.tek", art::MascotSlots, art::PaintMascot) ||
      !WritePictures(dir + "/dorvex.log", art::TitleFrames, art::PaintTitle)) {
    std::perror("make_pictures");
    return 1;
  }
  return 0;
}
