// The name dialog: what the keys make of the name, the confirmation of a new
// name, the start level and what is saved.
#include "game/menus/player_select.h"

#include <sys/stat.h>

#include "game/graphics/panels.h"
#include "menus_fixture.h"
#include "game/text/draw_text.h"

namespace {
using NameEntry = MenusTest;

struct TypingCase {
  const char* keys;  // the keys of the dialog, up to the confirmation's "y"
  const char* name;  // the new player's name
};

TEST_F(NameEntry, KeysMakeTheName) {
  const TypingCase cases[] = {
      {"a n n Enter", "Ann"},                        // first letter upper-cased
      {"a n Backspace Backspace b o b Enter", "Bob"},  // upper-cased again once emptied
      {"Backspace a b c Enter", "Abc"},              // Backspace removes the placeholder
      {"Enter a b Enter c Enter", "Abc"},            // Enter refused below 3 characters
      {"Up a l Enter", "Hal"},                       // the arrow Up is the code of "H"
      {"F7 b c Enter", "Abc"},                       // F7 has the code of "A"
      {"a Esc Tab ! , . F1 F2 F3 F11 n char:255 n Enter", "Ann"},  // keys the dialog ignores
      {"' a b Enter", "'ab"},
      {"Space x y Enter", " xy"},
      {"- 7 Z Enter", "-7Z"},
      {"a b c d e f g h i j k l m n o p q r s t Enter", "Abcdefghijklmnop"},  // 16 at most
      {"Left Right Down Home PgUp Del Enter", "KMPGIS"},  // arrows and keys by their scan codes
      {"a b c d e f g h i j k l m n o p q Backspace z Enter", "Abcdefghijklmnoz"},
      {"Ctrl-L Esc a n n Enter", "Ann"},  // the list shown, the placeholder gone
  };
  for (const TypingCase& c : cases) {
    NoPlayers();
    ASSERT_TRUE(Run(std::string(c.keys) + " y x", SelectPlayer)) << c.keys;
    ASSERT_EQ(PlayerCount, 1) << c.keys;
    EXPECT_EQ(NameOf(1), Padded(c.name)) << c.keys;
    EXPECT_EQ(PlayerTable[1].NameLength, 16);
    EXPECT_EQ(CurrentPlayer, 1);
  }
}

TEST_F(NameEntry, ANewPlayerIsConfirmedAddedLastAndSaved) {
  AddRecord("Zoe", 3, 9, 20);
  ASSERT_TRUE(Run("a n n Enter y x", SelectPlayer));
  ASSERT_EQ(PlayerCount, 2);
  EXPECT_EQ(CurrentPlayer, 2);
  EXPECT_EQ(BoardSize, 4);
  const std::string file = PlayerFile();
  ASSERT_EQ(file.size(), 46u);
  EXPECT_EQ(file.substr(0, 23), std::string(reinterpret_cast<const char*>(&PlayerTable[1]), 23));
  EXPECT_EQ(file.substr(23), std::string("\x10" "Ann             ") + std::string("\0\0\4\0\0\0", 6));
}

TEST_F(NameEntry, AnExistingNameSkipsTheConfirmation) {
  AddRecord("Ann", 5, 9, 11);
  // Without a confirmation the "y" is the key that ends the start-level notice.
  ASSERT_TRUE(Run("A n n Enter y", SelectPlayer));
  EXPECT_EQ(PlayerCount, 1);
  EXPECT_EQ(CurrentPlayer, 1);
  EXPECT_EQ(BoardSize, 9);
  EXPECT_EQ(PlayerFile().size(), 23u);
}

TEST_F(NameEntry, CaseMattersInNames) {
  AddRecord("Ann", 5, 9, 11);
  ASSERT_FALSE(Run("A N N Enter", SelectPlayer));  // waits at the confirmation
  const std::vector<uint8_t> screen = Screen();
  EXPECT_GT(CountColour(screen, 180, 270, 560, 345, 9), 0);  // the notice lines
  ASSERT_TRUE(Run("A N N Enter y x", SelectPlayer));
  EXPECT_EQ(PlayerCount, 2);
  EXPECT_EQ(NameOf(2), Padded("ANN"));
  EXPECT_EQ(BoardSize, 4);
}

TEST_F(NameEntry, NoStartsAgainWithThePlaceholderAndSavesNothing) {
  ASSERT_FALSE(Run("", SelectPlayer));
  const std::vector<uint8_t> fresh = Region(Screen(), 80, 180, 560, 345);
  ASSERT_FALSE(Run("B o b Enter n", SelectPlayer));
  EXPECT_EQ(PlayerCount, 0);
  EXPECT_FALSE(PlayerFileExists());
  // The name panel shows "*" again and the notice lines are gone.
  EXPECT_EQ(Region(Screen(), 80, 180, 560, 345), fresh);
  // Keys other than the four letters leave the question standing.
  ASSERT_FALSE(Run("B o b Enter Esc Enter x", SelectPlayer));
  EXPECT_GT(CountColour(Screen(), 180, 270, 560, 345, 9), 0);
  EXPECT_EQ(PlayerCount, 0);
}

TEST_F(NameEntry, TheStartLevelNoticeShowsTheLevelThatWillBePlayed) {
  struct LevelCase {
    int16_t stored, board;
    const char* shown;
  };
  // A damaged record's level is played on the nearest floor there is, 4 to 25,
  // and the notice says so; the record itself is not touched.
  for (const LevelCase& c : {LevelCase{9, 9, "6"}, LevelCase{4, 4, "1"}, LevelCase{25, 25, "22"},
                             LevelCase{3, 4, "1"}, LevelCase{-32768, 4, "1"}, LevelCase{30, 25, "22"},
                             LevelCase{32767, 25, "22"}}) {
    NoPlayers();
    AddRecord("Ann", 5, c.stored, 11);
    ASSERT_FALSE(Run("A n n Enter", SelectPlayer));
    EXPECT_EQ(BoardSize, c.board) << c.stored;
    EXPECT_EQ(PlayerTable[1].Level, c.stored);
    const std::vector<uint8_t> shown = Region(Screen(), 80, 360, 560, 445);
    // The same notice drawn by hand on a clean screen.
    DrawScreenFrame();
    DrawPanel(80, 360, 560, 420);
    DrawLargeText(std::string("You start at level:  ") + c.shown, 120, 370);
    DrawMediumText("Press a key...", 260, 420);
    EXPECT_EQ(Region(Screen(), 80, 360, 560, 445), shown) << c.stored;
  }
}

TEST_F(NameEntry, AFixedBoardStartsEveryoneAtTen) {
  FixedBoard = 1;
  AddRecord("Old", 5, 12, 11);
  ASSERT_TRUE(Run("O l d Enter x", SelectPlayer));
  EXPECT_EQ(BoardSize, 10);
  ASSERT_TRUE(Run("N e w Enter y x", SelectPlayer));
  EXPECT_EQ(BoardSize, 10);
  EXPECT_EQ(int(PlayerTable[2].Level), 4);  // the record keeps the level of a new player
  EXPECT_EQ(int(PlayerTable[1].Level), 12);
}

TEST_F(NameEntry, AFullRegisterRefusesANewNameButKnowsTheOldOnes) {
  for (int i = 0; i < MaxPlayers; ++i) AddRecord("P" + std::to_string(i), 0, 4, 0);
  struct stat before;  // a save puts a new file in place
  ASSERT_EQ(stat(ResolveFileName("dorvex.dat").c_str(), &before), 0);
  ASSERT_FALSE(Run("N e w Enter", SelectPlayer));
  EXPECT_GT(CountColour(Screen(), 180, 270, 560, 345, 9), 0);  // the refusal, in notice colours
  // A key ends the notice and the dialog starts again; nothing was added or saved.
  ASSERT_FALSE(Run("N e w Enter y", SelectPlayer));
  EXPECT_EQ(PlayerCount, MaxPlayers);
  struct stat after;
  ASSERT_EQ(stat(ResolveFileName("dorvex.dat").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not saved";
  ASSERT_TRUE(Run("N e w Enter x P 1 7 Enter x", SelectPlayer));
  EXPECT_EQ(CurrentPlayer, 18);
  EXPECT_EQ(PlayerFile().size(), 23u * MaxPlayers);
}

TEST_F(NameEntry, MusicMixAndTheScreenWithoutAFloor) {
  SoundState = 1;
  CurrentTile = 5;
  const size_t before = MusicEvents().size();
  ASSERT_FALSE(Run("", SelectPlayer));
  EXPECT_EQ(CurrentTile, -1);
  ASSERT_EQ(MusicEvents().size(), before + 1);
  const MusicEvent& mix = MusicEvents().back();
  EXPECT_EQ(mix.kind, MusicEvent::Volumes);
  EXPECT_EQ(std::vector<int>(mix.volumes, mix.volumes + 4), (std::vector<int>{255, 0, 0, 0}));
  SoundState = 3;
  ASSERT_FALSE(Run("", SelectPlayer));
  EXPECT_EQ(MusicEvents().size(), before + 1);
}
}  // namespace
