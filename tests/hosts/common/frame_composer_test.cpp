// The frame composer: the screen through the DAC, or the text screen, as 32-bit pixels.
#include <gtest/gtest.h>

#include <vector>

#include "pc/console.h"
#include "hosts/common/clear_view.h"
#include "hosts/common/frame_composer.h"
#include "hosts/common/screen_shot.h"
#include "pc/graph.h"
#include "pc/vga.h"

namespace {
int CountMarked(const TileMap& map) {
  int n = 0;
  for (int r = 0; r < TileRows; ++r)
    for (int c = 0; c < TileColumns; ++c) n += map.Has(c, r);
  return n;
}

void SetDac(int index, uint8_t r, uint8_t g, uint8_t b) {
  PortOut(0x3C8, uint8_t(index));
  PortOut(0x3C9, r);
  PortOut(0x3C9, g);
  PortOut(0x3C9, b);
}

class Composer : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraph();
    composer.Update();
  }
  uint32_t At(int x, int y) const { return composer.Pixels()[y * FrameComposer::Width + x]; }
  FrameComposer composer;  // R, G, B, A bytes
};

TEST_F(Composer, ShowsTheColoursOfTheDacInTheChangedTilesOnly) {
  EXPECT_FALSE(composer.Pending());
  EXPECT_TRUE(composer.Update().Empty()) << "nothing changed";
  PutPixel(100, 50, 9);  // light blue: DAC register 57 = (21, 21, 63)
  EXPECT_TRUE(composer.Pending());
  const TileMap& tiles = composer.Update();
  EXPECT_EQ(CountMarked(tiles), 1);
  EXPECT_TRUE(tiles.Has(100 / 16, 50 / 16));
  EXPECT_EQ(At(100, 50), 0xFF000000u | 255u << 16 | 85u << 8 | 85u);
  EXPECT_EQ(At(101, 50), 0xFF000000u) << "black";

  // A colour changed in the DAC shows everywhere at once; written again unchanged, nowhere.
  SetDac(57, 63, 0, 0);
  EXPECT_TRUE(composer.Pending());
  EXPECT_EQ(CountMarked(composer.Update()), TileColumns * TileRows);
  EXPECT_EQ(At(100, 50), 0xFF0000FFu);
  SetDac(57, 63, 0, 0);
  EXPECT_TRUE(composer.Update().Empty());
  SetDac(6, 1, 2, 3);  // a register no colour number shows
  EXPECT_TRUE(composer.Update().Empty());
}

TEST_F(Composer, TellsAFewTilesDrawnFromEveryOtherChange) {
  PutPixel(10, 10, 9);
  PutPixel(300, 200, 9);
  EXPECT_TRUE(composer.OnlyFewTilesPending(2));
  PutPixel(600, 400, 9);
  EXPECT_FALSE(composer.OnlyFewTilesPending(2)) << "three tiles";
  composer.Update();
  PutPixel(10, 10, 14);
  SetDac(57, 63, 0, 0);
  EXPECT_FALSE(composer.OnlyFewTilesPending(2)) << "a colour written shows everywhere";
  composer.Update();
  PutPixel(10, 10, 9);
  composer.RepaintAll();
  EXPECT_FALSE(composer.OnlyFewTilesPending(2)) << "everything to be shown again";
  EXPECT_FALSE(composer.OnlyFewPixelsPending(1000)) << "everything to be shown again";
  composer.Update();

  PutPixel(10, 10, 14);
  PutPixel(11, 10, 14);
  EXPECT_TRUE(composer.OnlyFewPixelsPending(2));
  EXPECT_FALSE(composer.OnlyFewPixelsPending(1));
  SetDac(57, 0, 63, 0);
  EXPECT_FALSE(composer.OnlyFewPixelsPending(2)) << "a colour written shows everywhere";
  composer.Update();
  SetFillStyle(SolidFill, 3);
  Bar(20, 20, 21, 21);
  EXPECT_TRUE(composer.OnlyFewTilesPending(2));
  EXPECT_FALSE(composer.OnlyFewPixelsPending(1000)) << "a bar of one tile is a few tiles, not pixels alone";
}

TEST_F(Composer, PacksChannelsWhereTheWindowWantsThem) {
  FrameComposer xrgb(PixelFormat{16, 8, 0, 0});
  PutPixel(3, 4, 14);  // yellow: (63, 63, 21)
  xrgb.Update();
  EXPECT_EQ(xrgb.Pixels()[4 * 640 + 3], 0xFFFF55u);
  composer.RepaintAll();
  EXPECT_EQ(CountMarked(composer.Update()), TileColumns * TileRows);
}

TEST_F(Composer, ShowsTheTextScreenWhileTheGraphicsAreClosed) {
  CloseGraph();
  ConsoleWrite("\n\nX");  // row 2, column 0: a grey glyph on black
  EXPECT_TRUE(composer.Pending());
  EXPECT_EQ(CountMarked(composer.Update()), TileColumns * TileRows);
  int grey = 0, other = 0;
  for (int y = 40 + 2 * 16; y < 40 + 3 * 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t p = At(x, y);
      if (p == 0xFFAAAAAAu) ++grey;
      else if (p != 0xFF000000u) ++other;
    }
  EXPECT_GT(grey, 10);
  EXPECT_EQ(other, 0);
  EXPECT_TRUE(composer.Update().Empty());
  ConsoleWrite("Y");
  EXPECT_FALSE(composer.Update().Empty());
  InitGraph();
  EXPECT_EQ(CountMarked(composer.Update()), TileColumns * TileRows) << "back to the graphics";
  EXPECT_EQ(At(0, 40 + 2 * 16 + 8), 0xFF000000u);
}

TEST(ScaleRect, CopiesEachPixelAsASquareAndClipsAtTheWindowsEdge) {
  std::vector<uint32_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i);
  const int pitch = 20;
  std::vector<uint32_t> window(pitch * 10, 7);
  // Pixels (1..2, 1..3) at scale 3, the frame's corner at window (1, 0), clipped at 8 x 10.
  ScaleRect(frame.data(), 1, 1, 2, 3, 3, window.data() + 1, pitch, 8, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < pitch; ++x) {
      const int fx = (x - 1) / 3, fy = y / 3;
      const bool inside = x >= 1 && x - 1 >= 3 && x - 1 < 8 && y >= 3;
      const uint32_t want = inside ? frame[fy * 640 + fx] : 7;
      ASSERT_EQ(window[y * pitch + x], want) << x << ", " << y;
    }
}
}  // namespace

// A floor of two 20-pixel tiles at (40, 40) as the game lays one out: fill
// colour 3 with a "number" of face 12 and shadow 11, the figure's outline (15)
// on the second.
class ClearComposer : public Composer {
 protected:
  void SetUp() override {
    Composer::SetUp();
    FloorLayout f{2, 20, 40, {}};
    f.colours = {1, 9, 11, 12, 0, 1, 15, {0, -1}};
    SetFloorLayout(f);
    for (int t = 0; t < 2; ++t) {
      SetFillStyle(SolidFill, 3);
      Bar(40 + 20 * t, 40, 59 + 20 * t, 59);
      for (int i = 0; i < 4; ++i) {
        PutPixel(49 + 20 * t + i, 51, 11);
        PutPixel(48 + 20 * t + i, 50, 12);
      }
    }
    SetColor(15);
    Rectangle(60, 40, 79, 59);
  }
  void TearDown() override {
    SetClearView(false);
    SetFloorLayout({});
  }
  bool SameAsWhole() const {
    const std::vector<uint32_t> whole = ComposeScreen();
    return std::equal(whole.begin(), whole.end(), composer.Pixels());
  }
};

TEST_F(ClearComposer, ShowsWhatAWholeComposingShowsAsTheFloorChanges) {
  composer.Update();
  ASSERT_TRUE(SameAsWhole());
  const uint32_t plainFace = At(48, 50);
  SetClearView(true);
  EXPECT_TRUE(composer.Pending()) << "switching the view shows at once";
  EXPECT_EQ(CountMarked(composer.Update()), TileColumns * TileRows);
  EXPECT_TRUE(SameAsWhole()) << "switched on";
  EXPECT_NE(At(48, 50), plainFace);
  // One pixel of the second tile's face: the whole tile is shown again, and
  // every frame tile it lies in is reported.
  PutPixel(72, 50, 12);
  const TileMap& tiles = composer.Update();
  EXPECT_TRUE(tiles.Has(3, 2) && tiles.Has(4, 2) && tiles.Has(3, 3) && tiles.Has(4, 3));
  EXPECT_TRUE(SameAsWhole()) << "after a pixel of a number";
  // The figure leaves: its tile drawn again without the outline.
  SetFillStyle(SolidFill, 3);
  Bar(60, 40, 79, 59);
  composer.Update();
  EXPECT_TRUE(SameAsWhole()) << "after the figure left";
  // A new screen without a floor shows as drawn.
  SetFloorLayout({});
  composer.Update();
  EXPECT_TRUE(SameAsWhole()) << "with no floor";
  EXPECT_EQ(At(48, 50), plainFace);
  SetClearView(false);
  composer.Update();
  EXPECT_TRUE(SameAsWhole()) << "switched off";
}
