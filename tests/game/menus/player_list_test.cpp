// The player list: pages of 30 rows in slot order, Esc, and the screen under
// the panel put back.
#include "game/graphics/panels.h"
#include "game/menus/player_select.h"
#include "menus_fixture.h"
#include "game/text/draw_text.h"

namespace {
using PlayerList = MenusTest;

// Whether list row r (1..30) holds text: the rows of its capitals, clear of the
// descenders of the row above.
bool RowHasText(const std::vector<uint8_t>& screen, int r) {
  const int y = 45 + 10 * r;
  return CountColour(screen, 440, y + 2, 620, y + 8, 11) > 0;
}

std::vector<int> RowsWithText(const std::vector<uint8_t>& screen) {
  std::vector<int> rows;
  for (int r = 1; r <= 30; ++r)
    if (RowHasText(screen, r)) rows.push_back(r);
  return rows;
}

std::vector<int> Rows(int first, int last) {
  std::vector<int> rows;
  for (int r = first; r <= last; ++r) rows.push_back(r);
  return rows;
}

void DrawSomethingUnderneath() {
  DrawScreenFrame();
  DrawTitleBanner();
  DrawPanel(80, 180, 560, 240);
}

TEST_F(PlayerList, ThirtyOneAreTwoPagesAndTheScreenComesBack) {
  for (int i = 1; i <= 31; ++i) AddRecord("Player" + std::to_string(i), int16_t(i), 4, 0);
  DrawSomethingUnderneath();
  const std::vector<uint8_t> before = Screen();
  ASSERT_TRUE(Run("shot:page1.dump x shot:page2.dump x", ShowPlayerList));
  EXPECT_EQ(Screen(), before);
  const std::vector<uint8_t> page1 = DumpPixels("page1.dump"), page2 = DumpPixels("page2.dump");
  ASSERT_FALSE(page1.empty());
  ASSERT_FALSE(page2.empty());
  EXPECT_EQ(RowsWithText(page1), Rows(1, 30));
  EXPECT_EQ(RowsWithText(page2), Rows(1, 1));
  // The panel covers (430,10)-(629,399) and nothing else.
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (x < 430 || x > 629 || y < 10 || y > 399) {
        ASSERT_EQ(At(page1, x, y), At(before, x, y)) << x << "," << y;
      }
  EXPECT_EQ(At(page1, 430, 10), 14);
  EXPECT_EQ(At(page1, 629, 399), 14);
}

TEST_F(PlayerList, RowsFollowTheSlotsAcrossPages) {
  // Two pages of different names: page 2 starts with slot 31.
  for (int i = 1; i <= 30; ++i) AddRecord("Same", 0, 4, 0);
  AddRecord("Other", 0, 4, 0);
  ASSERT_TRUE(Run("shot:page1.dump x shot:page2.dump x", ShowPlayerList));
  const std::vector<uint8_t> page1 = DumpPixels("page1.dump"), page2 = DumpPixels("page2.dump");
  // Every row of page 1 shows "Same": the rows are equal to one another.
  EXPECT_EQ(Region(page1, 440, 57, 545, 65), Region(page1, 440, 347, 545, 355));
  EXPECT_NE(Region(page2, 440, 57, 545, 65), Region(page1, 440, 57, 545, 65));
}

TEST_F(PlayerList, EscOnTheFirstPageEndsTheList) {
  for (int i = 1; i <= 31; ++i) AddRecord("Player" + std::to_string(i), 0, 4, 0);
  DrawSomethingUnderneath();
  const std::vector<uint8_t> before = Screen();
  ASSERT_TRUE(Run("Esc", ShowPlayerList));
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(KeyCode, 255);
}

TEST_F(PlayerList, KeysWaitingWhenTheListOpensAreDropped) {
  AddRecord("Ann", 0, 4, 0);
  host.Load("");
  PushKeystroke('x', 45);
  PushKeystroke(27, 1);
  // Both are drained before the wait: the list still waits for a key of its own.
  EXPECT_THROW(ShowPlayerList(), ScriptEnded);
  EXPECT_EQ(RowsWithText(Screen()), Rows(1, 1));
  EXPECT_EQ(KeysWaiting(), 0);
}

TEST_F(PlayerList, NothingMovesWhileAPageIsUp) {
  IdleEnabled = 1;
  AddRecord("Ann", 0, 4, 0);
  // The same start twice; the second time the key comes three seconds later.
  RandSeed = 1;
  DrawSomethingUnderneath();
  ASSERT_TRUE(Run("shot:early.dump x", ShowPlayerList));
  RandSeed = 1;
  DrawSomethingUnderneath();
  ASSERT_TRUE(Run("wait:3000 shot:late.dump x", ShowPlayerList));
  EXPECT_EQ(DumpPixels("late.dump"), DumpPixels("early.dump"));
}

TEST_F(PlayerList, NoPlayersShowsHeadsAndNoRows) {
  DrawSomethingUnderneath();
  const std::vector<uint8_t> before = Screen();
  ASSERT_TRUE(Run("shot:empty.dump x", ShowPlayerList));
  const std::vector<uint8_t> page = DumpPixels("empty.dump");
  EXPECT_TRUE(RowsWithText(page).empty());
  EXPECT_GT(CountColour(page, 550, 45, 620, 54, 11), 0);  // "lev hi gam"
  EXPECT_GT(CountColour(page, 515, 375, 600, 385, 8) + CountColour(page, 515, 375, 600, 385, 6),
            0);  // "press a key..."
  EXPECT_EQ(Screen(), before);
}

// Which pixels of a rectangle are written on: the shape of the texts there,
// whatever shades they took.
std::vector<bool> Written(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2) {
  std::vector<bool> shape;
  for (uint8_t c : Region(screen, x1, y1, x2, y2)) shape.push_back(c != 15);
  return shape;
}

TEST_F(PlayerList, ADamagedLevelIsShownAsTheLevelItIsPlayedAt) {
  AddRecord("Ann", 1, -32768, 2);
  AddRecord("Bob", 3, 30, 4);
  ASSERT_TRUE(Run("shot:rows.dump x", ShowPlayerList));
  const std::vector<bool> shown = Written(DumpPixels("rows.dump"), 440, 55, 620, 74);
  // The heads and the rows drawn by hand: floors of 4 and 25, levels 1 and 22.
  DrawPanel(430, 10, 629, 399);
  DrawSmallText("lev", 550, 45);
  DrawSmallText("hi", 575, 45);
  DrawSmallText("gam", 590, 45);
  DrawSmallText(Padded("Ann"), 445, 55);
  DrawSmallText("1", 555, 55);
  DrawSmallText("2", 575, 55);
  DrawSmallText("1", 595, 55);
  DrawSmallText(Padded("Bob"), 445, 65);
  DrawSmallText("22", 555, 65);
  DrawSmallText("4", 575, 65);
  DrawSmallText("3", 595, 65);
  EXPECT_EQ(Written(Screen(), 440, 55, 620, 74), shown);
}
}  // namespace
