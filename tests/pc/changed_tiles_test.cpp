// The map of changed 16 x 16 tiles: marked only where a drawing call changes a pixel's value.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/changed_tiles.h"
#include "pc/graph.h"

namespace {
using Tiles = std::vector<std::pair<int, int>>;  // (column, row)

Tiles Marked(const TileMap& map) {
  Tiles t;
  for (int r = 0; r < TileRows; ++r)
    for (int c = 0; c < TileColumns; ++c)
      if (map.Has(c, r)) t.push_back({c, r});
  return t;
}

class ChangedTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraph();
    TakeChangedTiles();
  }
};

TEST_F(ChangedTiles, AWriteMarksTheTilesOfThePixelsItChangedAndNoOthers) {
  PutPixel(15, 15, 4);
  PutPixel(16, 31, 4);
  PutPixel(639, 479, 4);
  EXPECT_TRUE(TilesChanged());
  EXPECT_EQ(Marked(TakeChangedTiles()), (Tiles{{0, 0}, {1, 1}, {39, 29}}));
  EXPECT_FALSE(TilesChanged()) << "taking the map clears it";
  EXPECT_TRUE(TakeChangedTiles().Empty());

  SetFillStyle(SolidFill, 2);
  Bar(20, 5, 40, 20);  // columns 1..2, rows 0..1
  EXPECT_EQ(Marked(TakeChangedTiles()), (Tiles{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
  SetColor(9);
  Line(0, 100, 47, 100);
  EXPECT_EQ(Marked(TakeChangedTiles()), (Tiles{{0, 6}, {1, 6}, {2, 6}}));
  PutPixel(-1, 3, 7);  // off the screen
  Bar(700, 500, 800, 600);
  EXPECT_TRUE(TakeChangedTiles().Empty());
}

TEST_F(ChangedTiles, WritingWhatIsAlreadyThereMarksNothing) {
  SetFillStyle(SolidFill, 5);
  Bar(0, 0, 100, 100);
  TakeChangedTiles();
  Bar(0, 0, 100, 100);
  PutPixel(50, 50, 5);
  SetColor(5);
  Rectangle(10, 10, 90, 90);
  EXPECT_TRUE(TakeChangedTiles().Empty());

  // A bar over a region that differs in one tile only marks that tile.
  PutPixel(70, 40, 1);
  TakeChangedTiles();
  Bar(0, 0, 100, 100);
  EXPECT_EQ(Marked(TakeChangedTiles()), (Tiles{{4, 2}}));

  // The same for a block: copied back where it came from, it changes nothing;
  // with one pixel differing, one tile.
  std::vector<uint8_t> block(ImageSize(8, 8, 71, 39));
  GetImage(8, 8, 71, 39, block);
  PutImage(8, 8, block, CopyPut);
  EXPECT_TRUE(TakeChangedTiles().Empty());
  PutPixel(40, 30, 14);
  TakeChangedTiles();
  PutImage(8, 8, block, CopyPut);
  EXPECT_EQ(Marked(TakeChangedTiles()), (Tiles{{2, 1}}));
}

TEST_F(ChangedTiles, TellsAFewPixelsPutAloneFromAFillOrAPicture) {
  EXPECT_TRUE(OnlyFewPixelsChanged(0)) << "nothing yet";
  PutPixel(5, 5, 3);
  PutPixel(5, 5, 3);  // already there: not counted
  PutPixel(300, 300, 3);
  EXPECT_TRUE(OnlyFewPixelsChanged(2));
  EXPECT_FALSE(OnlyFewPixelsChanged(1)) << "two pixels changed";
  SetColor(4);
  Line(0, 100, 9, 100);  // a line's pixels are put one by one
  EXPECT_TRUE(OnlyFewPixelsChanged(12));
  EXPECT_FALSE(OnlyFewPixelsChanged(11));
  TakeChangedTiles();
  EXPECT_TRUE(OnlyFewPixelsChanged(0)) << "taking the map starts the count again";

  // A fill or a picture that changes one pixel is no longer pixels alone.
  SetFillStyle(SolidFill, 6);
  Bar(50, 50, 50, 50);
  EXPECT_FALSE(OnlyFewPixelsChanged(1000));
  TakeChangedTiles();
  std::vector<uint8_t> block(ImageSize(0, 0, 7, 7));
  GetImage(0, 0, 7, 7, block);
  PutPixel(3, 3, 9);
  TakeChangedTiles();
  PutImage(0, 0, block, CopyPut);
  EXPECT_FALSE(OnlyFewPixelsChanged(1000));
  TakeChangedTiles();
  Bar(50, 50, 50, 50);  // the same colour again: nothing changed, nothing drawn
  EXPECT_TRUE(OnlyFewPixelsChanged(0));
}

TEST_F(ChangedTiles, AModeSetMarksWhatItClears) {
  PutPixel(300, 200, 12);
  TakeChangedTiles();
  InitGraph();
  EXPECT_EQ(Marked(TakeChangedTiles()), (Tiles{{18, 12}}));
}

TEST(TileMapRuns, NeighbouringTilesOfARowComeAsOneRectangle) {
  TileMap map;
  map.Mark(0, 0);
  map.Mark(1, 0);
  map.Mark(3, 0);
  map.Mark(39, 29);
  struct Run { int x, y, w, h; bool operator==(const Run&) const = default; };
  std::vector<Run> runs;
  map.ForEachRun([&](int x, int y, int w, int h) { runs.push_back({x, y, w, h}); });
  EXPECT_EQ(runs, (std::vector<Run>{{0, 0, 32, 16}, {48, 0, 16, 16}, {624, 464, 16, 16}}));
  map.MarkAll();
  runs.clear();
  map.ForEachRun([&](int x, int y, int w, int h) { runs.push_back({x, y, w, h}); });
  ASSERT_EQ(runs.size(), size_t(TileRows));
  EXPECT_EQ(runs[29], (Run{0, 464, 640, 16}));
}
}  // namespace
