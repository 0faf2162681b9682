// The main menu: its layout, the keys that choose, the sound toggle and the
// channel mix.
#include "game/menus/main_menu.h"

#include "game/graphics/palette.h"
#include "menus_fixture.h"
#include "audio/renderer.h"
#include "pc/vga.h"
#include "support/program_end.h"

namespace {
using Menu = MenusTest;

// Copies the four channel volumes of each Volumes event logged from index first on and skips other
// kinds. Callers take MusicEvents().size() beforehand, so the mixes of earlier runs stay out.
std::vector<std::vector<int>> VolumesSince(size_t first) {
  std::vector<std::vector<int>> out;
  for (size_t i = first; i < MusicEvents().size(); ++i)
    if (MusicEvents()[i].kind == MusicEvent::Volumes)
      out.emplace_back(MusicEvents()[i].volumes, MusicEvents()[i].volumes + 4);
  return out;
}

TEST_F(Menu, FivePanelsUnderTheTitleAndNoFloor) {
  // Both start values differ from what is checked below: the tile is not -1 and the palette is
  // faded out, so the checks show what MainMenu itself sets.
  CurrentTile = 7;
  FadeOut(31);
  // With an empty script the menu draws itself and ends at its first wait for a key, which leaves
  // the finished screen to inspect.
  ASSERT_FALSE(Run("", MainMenu));
  EXPECT_EQ(CurrentTile, -1);
  const std::vector<uint8_t> s = Screen();
  EXPECT_EQ(At(s, 160, 30), 14);  // the title panel
  EXPECT_EQ(At(s, 480, 84), 14);
  // The tops are 155, 215, 275, 335 and 395; each panel is 55 rows deep, so the last one ends at
  // 450.
  for (int top = 155; top <= 395; top += 60) {
    EXPECT_EQ(At(s, 180, top), 14) << top;  // outer ring
    EXPECT_EQ(At(s, 460, top + 55), 14) << top;
    EXPECT_EQ(At(s, 188, top + 8), 10) << top;  // inner ring
    EXPECT_EQ(At(s, 179, top), 15) << top;      // the background around it
    // The item's text sits in the panel's interior.
    EXPECT_GT(CountColour(s, 205, top + 6, 400, top + 40, 12), 0) << top;
  }
  EXPECT_GT(CountColour(s, 237, 101, 400, 140, 12), 0);         // "choose:"
  EXPECT_GT(CountColour(s, 275, 465, 600, 476, 11), 0);         // the credit line
  EXPECT_EQ(DacRegister(DacMap[15]).r, SavedPalette[15][0]);  // faded in
}

TEST_F(Menu, OnlyTheDigitsOneToFiveAndCtrlLChoose) {
  FadeOut(31);
  // False means that the script ran out with the menu still waiting, so none of these keys made it
  // return.
  EXPECT_FALSE(Run("6 0 a Esc Enter Space F1 F2", MainMenu));
  FadeOut(31);
  EXPECT_TRUE(Run("6 0 1", MainMenu));
  FadeOut(31);
  EXPECT_TRUE(Run("Alt-N", MainMenu));  // scan code 49, the code of "1"
}

TEST_F(Menu, TheKeyThatClosesHelpOrTheListIsNoChoice) {
  AddRecord("Ann", 0, 4, 0);
  FadeOut(31);
  // The 3 opens the help and the 1 closes it. Were that 1 also taken as a choice, MainMenu would
  // return and Run would give true.
  ASSERT_FALSE(Run("shot:menu.dump 3 1 shot:after.dump", MainMenu));
  EXPECT_EQ(DumpPixels("after.dump"), DumpPixels("menu.dump"));
  FadeOut(31);
  ASSERT_FALSE(Run("shot:menu.dump Ctrl-L 1 shot:after.dump", MainMenu));
  EXPECT_EQ(DumpPixels("after.dump"), DumpPixels("menu.dump"));
  FadeOut(31);
  // Here x closes both panels, so the 1 reaches the menu itself and starts the game.
  EXPECT_TRUE(Run("3 x Ctrl-L x 1", MainMenu));
}

TEST_F(Menu, SoundTwiceIsAsBeforeAndTheMixFollows) {
  SoundState = 1;
  const size_t first = MusicEvents().size();
  FadeOut(31);
  ASSERT_FALSE(Run("shot:menu.dump 4 4 shot:after.dump", MainMenu));
  EXPECT_EQ(SoundState, 1);
  // The first mix comes with the opening of the menu, the first 4 silences all channels, and the
  // second 4 brings the opening mix back.
  EXPECT_EQ(VolumesSince(first),
            (std::vector<std::vector<int>>{{255, 0, 255, 0}, {0, 0, 0, 0}, {255, 0, 255, 0}}));
  EXPECT_EQ(DumpPixels("after.dump"), DumpPixels("menu.dump"));

  SoundState = 0;  // no music: the toggle never reaches the music player
  const size_t second = MusicEvents().size();
  FadeOut(31);
  ASSERT_FALSE(Run("4", MainMenu));
  EXPECT_EQ(SoundState, 3);
  EXPECT_TRUE(VolumesSince(second).empty());
}

TEST_F(Menu, OtherPlayerThenStartPlaysAsTheNewPlayer) {
  AddRecord("Ann", 2, 6, 3);
  AddRecord("Bob", 1, 9, 5);
  CurrentPlayer = 1;
  BoardSize = 6;
  FadeOut(31);
  // The 2 opens the name dialog. Bob is already in slot 2, so no confirmation is asked: x ends the
  // start-level notice and 1 starts on Bob's floor of 9.
  ASSERT_TRUE(Run("2 B o b Enter x 1", MainMenu));
  EXPECT_EQ(CurrentPlayer, 2);
  EXPECT_EQ(BoardSize, 9);
  EXPECT_EQ(PlayerCount, 2);
}

TEST_F(Menu, QuitEndsTheProgramWithZero) {
  FadeOut(31);
  // The exit happens in a child process, so the test program itself goes on.
  EXPECT_EXIT(EXITS_AS_PROGRAM(Run("5", MainMenu)), ::testing::ExitedWithCode(0), "");
}
}  // namespace
