/*
 * Reads the whole file into memory and decodes it in equal blocks sized from w and h; one
 * undecodable or differently sized block empties the result, and a tail shorter than a block is
 * ignored.
 */
#include "picture_file.h"

#include <fstream>
#include <iterator>

#include "pc/image_block.h"

std::vector<Picture> ReadPictureFile(const std::string& path, int w, int h) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t size = ImageBlockSize(w, h);
  std::vector<Picture> pictures;
  if (!in.eof() && !in.good()) return pictures;
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    Picture p;
    if (!DecodeImageBlock(bytes.data() + at, size, p.w, p.h, p.pixels) || p.w != w || p.h != h)
      return {};
    pictures.push_back(std::move(p));
  }
  return pictures;
}
