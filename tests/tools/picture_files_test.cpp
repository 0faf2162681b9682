// The picture files the build paints: their size and block format, and the
// properties the game relies on when it shows them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pc/image_block.h"

namespace {

struct Pictures {
  std::vector<uint8_t> bytes;
  std::vector<std::vector<uint8_t>> pixels;  // colour numbers of each picture
};

Pictures Read(const std::string& name, int size, int count) {
  Pictures p;
  std::ifstream in(std::string(DORVEX_DATA_DIR) + "/" + name, std::ios::binary);
  p.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const size_t block = ImageBlockSize(size, size);
  for (int i = 0; i < count && (i + 1) * block <= p.bytes.size(); ++i) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_TRUE(DecodeImageBlock(p.bytes.data() + i * block, block, w, h, px));
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    p.pixels.push_back(px);
  }
  return p;
}

// Header words, unused bits past the last column and the two trailing bytes.
void ExpectCleanBlocks(const Pictures& p, int size) {
  const int B = (size - 1) / 8 + 1, padBits = B * 8 - size;
  const size_t block = ImageBlockSize(size, size);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint8_t* b = p.bytes.data() + i * block;
    EXPECT_EQ(b[0] | b[1] << 8, size - 1);
    EXPECT_EQ(b[2] | b[3] << 8, size - 1);
    EXPECT_EQ(b[block - 2] | b[block - 1], 0);
    int dirty = 0;
    for (int row = 0; row < 4 * size; ++row) dirty += b[4 + row * B + B - 1] & ((1 << padBits) - 1);
    EXPECT_EQ(dirty, 0) << "picture " << i + 1;
  }
}

TEST(PictureFiles, TheBankFileHoldsElevenDistinctPicturesOfTheMascot) {
  Pictures tek = Read("dorvex.tek", 120, 11);
  EXPECT_EQ(tek.bytes.size(), 79266u);
  ASSERT_EQ(tek.pixels.size(), 11u);
  ExpectCleanBlocks(tek, 120);
  std::set<std::vector<uint8_t>> distinct(tek.pixels.begin(), tek.pixels.end());
  EXPECT_EQ(distinct.size(), 11u);
  for (int slot = 1; slot <= 10; ++slot) {
    // The mascot is shaded with the whole ramp of the colour scheme and drawn
    // in the fixed colours; colour 15 is the cream backdrop of the window.
    std::vector<int> count(16);
    for (uint8_t c : tek.pixels[slot - 1]) ++count[c];
    for (int c = 1; c <= 9; ++c) EXPECT_GT(count[c], 20) << "slot " << slot << " colour " << c;
    EXPECT_GT(count[0], 300) << "slot " << slot;
    EXPECT_GT(count[15], 120 * 120 / 4) << "slot " << slot;
  }
}

TEST(PictureFiles, TheTitleFramesMeetTheTileAtTheirEdges) {
  Pictures log = Read("dorvex.log", 100, 21);
  EXPECT_EQ(log.bytes.size(), 109326u);
  ASSERT_EQ(log.pixels.size(), 21u);
  ExpectCleanBlocks(log, 100);
  const std::vector<uint8_t>& tile = log.pixels[20];
  // Any frame put on a cell of the lattice joins its neighbours without a seam:
  // its outer ring of pixels is the tile's.
  for (int f = 0; f < 20; ++f) {
    int differ = 0;
    for (int i = 0; i < 100; ++i)
      for (int at : {i, 99 * 100 + i, i * 100, i * 100 + 99}) differ += log.pixels[f][at] != tile[at];
    EXPECT_EQ(differ, 0) << "frame " << f + 1;
    EXPECT_NE(log.pixels[f], tile) << "frame " << f + 1;
  }
  // The tile repeats: its left column continues its right one, its top row its
  // bottom one, as smoothly as neighbouring columns and rows inside it do.
  auto rowChange = [&](int a, int b) {
    int n = 0;
    for (int x = 0; x < 100; ++x) n += tile[a * 100 + x] != tile[b * 100 + x];
    return n;
  };
  auto columnChange = [&](int a, int b) {
    int n = 0;
    for (int y = 0; y < 100; ++y) n += tile[y * 100 + a] != tile[y * 100 + b];
    return n;
  };
  int worstInside = 0;
  for (int i = 0; i + 1 < 100; ++i) worstInside = std::max({worstInside, rowChange(i, i + 1), columnChange(i, i + 1)});
  EXPECT_LE(rowChange(99, 0), worstInside);
  EXPECT_LE(columnChange(99, 0), worstInside);
}

}  // namespace
