/*
 * Converts between one byte per pixel and the planar block. Both directions share
 * BytesPerPlaneRow, so their row offsets agree and decoding an encoded image returns its size and
 * colours.
 */
#include "pc/image_block.h"

namespace {
int BytesPerPlaneRow(int w) { return (w - 1) / 8 + 1; }
}

// The 6 is four header bytes and two trailing ones. A 40 by 40 image has 5 bytes per plane row: 6
// + 4 * 40 * 5 = 806.
std::size_t ImageBlockSize(int w, int h) { return 6 + 4 * std::size_t(h) * BytesPerPlaneRow(w); }

std::vector<uint8_t> EncodeImageBlock(int w, int h, const uint8_t* pixels) {
  const int B = BytesPerPlaneRow(w);
  std::vector<uint8_t> block(ImageBlockSize(w, h), 0);
  block[0] = uint8_t((w - 1) & 0xFF);
  block[1] = uint8_t((w - 1) >> 8);
  block[2] = uint8_t((h - 1) & 0xFF);
  block[3] = uint8_t((h - 1) >> 8);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = &block[4 + std::size_t(y) * 4 * B];
    for (int x = 0; x < w; ++x) {
      uint8_t c = pixels[std::size_t(y) * w + x];
      // Pixel 9 is bit 0x40 of byte 1; colour 5 sets it in the second and fourth plane rows.
      for (int plane = 0; plane < 4; ++plane)
        if (c & (1 << plane)) row[(3 - plane) * B + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return block;
}

bool DecodeImageBlock(const uint8_t* block, std::size_t size, int& w, int& h,
                      std::vector<uint8_t>& pixels) {
  if (size < 4) return false;
  w = (block[0] | (block[1] << 8)) + 1;
  h = (block[2] | (block[3] << 8)) + 1;
  const int B = BytesPerPlaneRow(w);
  // The two trailing bytes are not required. On this failure w and h are already overwritten,
  // pixels is not.
  if (size < 4 + std::size_t(h) * 4 * B) return false;
  pixels.assign(std::size_t(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &block[4 + std::size_t(y) * 4 * B];
    for (int x = 0; x < w; ++x) {
      uint8_t c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (row[(3 - plane) * B + x / 8] & (0x80 >> (x % 8))) c |= uint8_t(1 << plane);
      pixels[std::size_t(y) * w + x] = c;
    }
  }
  return true;
}
