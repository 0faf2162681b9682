// The graphics-library subset: image blocks, clipping and the closed-graphics error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "pc/graph.h"
#include "pc/image_block.h"
#include "pc/screen.h"
#include "support/program_end.h"

namespace {
// Draws on the emulated screen and reads the result back as pixels, as image blocks or as the
// dirty rectangle. The fixture opens graphics before each of its tests; the closed-graphics test
// stands outside it and shuts graphics down in child processes. Blocks come from GetImage or
// EncodeImageBlock and go back through PutImage, so their size and byte layout are pinned first
// and the later tests build on them.
class Screen : public ::testing::Test {
 protected:
  // Opening graphics also clears the screen, which lets a test expect colour 0 wherever it has not
  // drawn.
  void SetUp() override { InitGraph(); }
};

TEST_F(Screen, ImageSizeFollowsThePlanarLayout) {
  // The size is 4 header bytes, four planes of whole bytes for each row, and 2 trailing bytes. For
  // 9x2 a plane's row takes 2 bytes, so 4 + 4 * 2 * 2 + 2 = 22.
  struct Case { int w, h; unsigned size; } cases[] = {
      {120, 120, 7206}, {100, 100, 5206}, {1, 1, 10}, {8, 1, 10}, {9, 2, 22}, {155, 390, 31206}};
  for (const Case& c : cases) EXPECT_EQ(ImageSize(0, 0, c.w - 1, c.h - 1), c.size) << c.w << "x" << c.h;
}

TEST_F(Screen, GetImageWritesPlanesThreeToZeroMostSignificantBitLeftmost) {
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, 20, 5);
  PutPixel(0, 0, 9);   // planes 3 and 0
  PutPixel(9, 0, 6);   // planes 2 and 1
  PutPixel(1, 1, 15);  // every plane
  // The filler 0xEE shows up in the comparison if GetImage leaves a byte unwritten, the trailing
  // ones included.
  std::vector<uint8_t> block(ImageSize(0, 0, 9, 1), 0xEE);
  GetImage(0, 0, 9, 1, block);
  // Pixel 9 is the second pixel of a row's second byte, hence 0x40. Its colour 6 sets that bit in
  // planes 2 and 1 only.
  const std::vector<uint8_t> expected = {
      9,    0, 1,    0,                                      // w-1, h-1
      0x80, 0, 0,    0x40, 0,    0x40, 0x80, 0,              // row 0: planes 3, 2, 1, 0
      0x40, 0, 0x40, 0,    0x40, 0,    0x40, 0,              // row 1
      0,    0};                                              // trailing bytes
  EXPECT_EQ(block, expected);
}

TEST_F(Screen, GetImageAndPutImageRoundTrip) {
  // A width of 53 leaves the last byte of each plane's row partly used, and the pattern runs
  // through all 16 colours.
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 53; ++x) PutPixel(100 + x, 200 + y, (x * 7 + y * 3) % 16);
  std::vector<uint8_t> block(ImageSize(100, 200, 152, 236));
  GetImage(100, 200, 152, 236, block);
  SetFillStyle(SolidFill, 0);
  // Wipes the source too, so the pixels checked below can only come from the block.
  Bar(0, 0, 639, 479);
  PutImage(300, 50, block, CopyPut);
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 53; ++x) ASSERT_EQ(GetPixel(300 + x, 50 + y), (x * 7 + y * 3) % 16);
  EXPECT_EQ(GetPixel(299, 50), 0);
  // A row is stored as 56 bits for 53 pixels; the three spare ones must not be drawn from column
  // 353 on.
  EXPECT_EQ(GetPixel(353, 50), 0);
}

TEST_F(Screen, PutImageDrawsNothingAcrossTheRightEdgeAndClipsTheBottom) {
  std::vector<uint8_t> pixels(100 * 100, 5);
  std::vector<uint8_t> block = EncodeImageBlock(100, 100, pixels.data());
  // The last column would be 541 + 99 = 640, one past the edge, so the whole block is refused
  // rather than clipped.
  PutImage(541, 0, block, CopyPut);
  for (int x = 541; x < 640; ++x) ASSERT_EQ(GetPixel(x, 0), 0);
  PutImage(540, 0, block, CopyPut);
  EXPECT_EQ(GetPixel(540, 0), 5);
  EXPECT_EQ(GetPixel(639, 99), 5);
  PutImage(0, 440, block, CopyPut);  // rows past 479 fall off
  EXPECT_EQ(GetPixel(0, 479), 5);
}

TEST_F(Screen, ShapesAreInclusiveAndClipped) {
  SetFillStyle(SolidFill, 3);
  Bar(10, 10, 12, 11);
  EXPECT_EQ(GetPixel(12, 11), 3);
  EXPECT_EQ(GetPixel(13, 11), 0);
  EXPECT_EQ(GetPixel(12, 12), 0);
  SetColor(7);
  Rectangle(20, 20, 25, 24);
  EXPECT_EQ(GetPixel(20, 20), 7);
  EXPECT_EQ(GetPixel(25, 24), 7);
  // Rectangle draws the outline only and leaves the inside alone.
  EXPECT_EQ(GetPixel(22, 22), 0);
  Line(30, 30, 30, 33);
  EXPECT_EQ(GetPixel(30, 33), 7);
  Bar(630, 470, 700, 500);  // clipped, no crash
  EXPECT_EQ(GetPixel(639, 479), 3);
  PutPixel(-1, 5, 9);
  EXPECT_EQ(GetPixel(-1, 5), 0);
  // Drops the area left by the drawing above, so that the next rectangle covers just the two
  // pixels.
  TakeDirtyRect();
  PutPixel(50, 60, 1);
  PutPixel(70, 40, 1);
  // The box spans both pixels whatever their order: (50, 60) and (70, 40) give 50..70 by 40..60,
  // ends included.
  ScreenRect r = TakeDirtyRect();
  EXPECT_EQ(r.x1, 50);
  EXPECT_EQ(r.y1, 40);
  EXPECT_EQ(r.x2, 70);
  EXPECT_EQ(r.y2, 60);
  EXPECT_TRUE(TakeDirtyRect().Empty());
}

// The console writes to standard output; the death tests read standard error.
#define CLOSED_THEN(call) \
  {                       \
    dup2(2, 1);           \
    CloseGraph();         \
    EXITS_AS_PROGRAM(call); \
  }

TEST(ScreenClosed, EveryDrawingCallEndsWithTheGraphicsError) {
  const char* message = "BGI Error: Graphics not initialized \\(use InitGraph\\)";
  // EXPECT_EXIT runs its statement in a child process, so closing graphics there does not carry
  // over to the next line.
  EXPECT_EXIT(CLOSED_THEN(Bar(0, 0, 1, 1)), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(CLOSED_THEN(PutPixel(0, 0, 1)), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(CLOSED_THEN(GetPixel(0, 0)), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(CLOSED_THEN(ImageSize(0, 0, 1, 1)), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(CLOSED_THEN(SetColor(1)), ::testing::ExitedWithCode(1), message);
  EXPECT_EXIT(CLOSED_THEN(SetFillStyle(SolidFill, 1)), ::testing::ExitedWithCode(1), message);
  // Zeros describe a 1x1 image, which needs 10 bytes, so 16 are enough and the error comes from
  // the closed graphics.
  ImageBlock block(16, 0);
  EXPECT_EXIT(CLOSED_THEN(PutImage(0, 0, block, CopyPut)), ::testing::ExitedWithCode(1), message);
}
}  // namespace

namespace {
// A block shorter than its header says, or a grab larger than its block,
// touches nothing outside the block: nothing is drawn, nothing is written.
TEST_F(Screen, ImageBlocksAreCheckedAgainstTheirSizeBeforeTheyAreUsed) {
  std::vector<uint8_t> pixels(16 * 4, 7);
  ImageBlock block = EncodeImageBlock(16, 4, pixels.data());
  const ImageBlock whole = block;
  // A 16x4 block needs 38 bytes. With 37 all the pixel data is still there, yet nothing may be
  // drawn.
  block.resize(block.size() - 1);  // its last trailing byte missing
  PutImage(10, 10, block, CopyPut);
  EXPECT_EQ(GetPixel(10, 10), 0);
  PutImage(10, 10, ImageBlock{1, 0}, CopyPut);  // not even a header
  EXPECT_EQ(GetPixel(10, 10), 0);
  // The full block does draw, and it leaves the pixels that the grabs below read.
  PutImage(10, 10, whole, CopyPut);
  EXPECT_EQ(GetPixel(25, 13), 7);

  // One byte too few for the grab, so the filler must come back untouched.
  ImageBlock small(ImageSize(0, 0, 15, 3) - 1, 0xEE);
  GetImage(10, 10, 25, 13, small);
  EXPECT_EQ(small, ImageBlock(ImageSize(0, 0, 15, 3) - 1, 0xEE));
  ImageBlock roomy(ImageSize(0, 0, 15, 3) + 5, 0xEE);
  GetImage(10, 10, 25, 13, roomy);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), roomy.begin()));
  EXPECT_EQ(roomy.back(), 0xEE) << "bytes past the block's own are left";
}
}  // namespace
