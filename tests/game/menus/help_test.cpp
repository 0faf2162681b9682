// The help panel: drawn over what is there, closed by any key, and the screen
// put back byte for byte.
#include "game/menus/help.h"

#include "game/graphics/panels.h"
#include "game/menus/player_select.h"
#include "menus_fixture.h"
#include "pc/vga.h"

namespace {
using Help = MenusTest;

void DrawSomethingUnderneath() {
  DrawScreenFrame();
  DrawTitleBanner();
  DrawPanel(180, 155, 460, 210);
  DrawPanel(470, 100, 639, 479);  // reaches past the help panel on every side but the top
}

TEST_F(Help, CoversItsRectangleOnlyAndPutsItBack) {
  DrawSomethingUnderneath();
  const std::vector<uint8_t> before = Screen();
  ASSERT_TRUE(Run("shot:help.dump Esc", ShowHelp));
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(KeyCode, 255);  // the key that closed it is used up
  const std::vector<uint8_t> help = DumpPixels("help.dump");
  ASSERT_FALSE(help.empty());
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (x < 480 || x > 634 || y < 10 || y > 399) {
        ASSERT_EQ(At(help, x, y), At(before, x, y)) << x << "," << y;
      }
  EXPECT_EQ(At(help, 480, 10), 14);
  EXPECT_EQ(At(help, 634, 399), 14);
  // 33 lines from y = 45 down to the last at y = 365, then the prompt.
  for (int n = 1; n <= 33; ++n) {
    const int y = 45 + 10 * (n - 1);
    EXPECT_GT(CountColour(help, 490, y + 2, 625, y + 8, 11), 0) << "line " << n;
  }
  EXPECT_GT(CountColour(help, 545, 375, 625, 385, 8), 0);
}

TEST_F(Help, AKeyAlreadyWaitingClosesItAtOnce) {
  DrawSomethingUnderneath();
  const std::vector<uint8_t> before = Screen();
  host.Load("");
  PushKeystroke(0, 59);  // a second F1
  PushKeystroke('a', 30);
  ShowHelp();
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(KeysWaiting(), 0);
}

TEST_F(Help, NothingMovesWhileItIsUp) {
  IdleEnabled = 1;
  // The same start twice; the second time the key comes three seconds later.
  RandSeed = 1;
  DrawSomethingUnderneath();
  ASSERT_TRUE(Run("shot:early.dump x", ShowHelp));
  RandSeed = 1;
  DrawSomethingUnderneath();
  ASSERT_TRUE(Run("wait:3000 shot:late.dump x", ShowHelp));
  EXPECT_EQ(DumpPixels("late.dump"), DumpPixels("early.dump"));
}

TEST_F(Help, F3ThatClosesItChangesTheColours) {
  DrawSomethingUnderneath();
  uint64_t generation = DacGeneration();
  ASSERT_TRUE(Run("x", ShowHelp));
  EXPECT_EQ(DacGeneration(), generation);  // no fade, no palette write
  ASSERT_TRUE(Run("F3", ShowHelp));
  EXPECT_GT(DacGeneration(), generation);  // a new colour scheme
}
}  // namespace
