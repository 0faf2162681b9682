// Whole runs of the game: first start, name dialog, menu, a game and the end.
#include <algorithm>

#include "scenario_fixture.h"

namespace {
const std::string BgiError = "BGI Error: Graphics not initialized (use InitGraph)";

// Position of the first event equal to `event` at or after `from`; -1 if none.
int Find(const std::vector<std::string>& events, const std::string& event, int from = 0) {
  for (int i = from; i < int(events.size()); ++i)
    if (events[i] == event) return i;
  return -1;
}

TEST_F(Scenario, FirstRunAsksForSoundAndSavesTheNewPlayer) {
  // The "0" that ends the title is still waiting and answers the sound question.
  ASSERT_EQ(Play("0 a n n Enter y x 5"), 0) << Read("err.txt");
  EXPECT_NE(Console().find("Choose sound:"), std::string::npos) << Console();
  EXPECT_EQ(Read("dorvex.cfg"), "sound=\r\noff\r\n");
  EXPECT_EQ(PlayerFile(), PlayerRecord("Ann", 0, 4, 0));
  const std::vector<std::string> events = Events();
  EXPECT_EQ(Find(events, "MusicInit"), -1);
  EXPECT_EQ(Find(events, "MusicStop"), -1);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "CloseGraph");
  EXPECT_EQ(events.back(), "Exit 0");
}

TEST_F(Scenario, QuitWithMusicClosesTheGraphicsThenStopsTheMusic) {
  ASSERT_EQ(Play("1 a n n Enter y x 5"), 0) << Read("err.txt");
  EXPECT_EQ(Read("dorvex.cfg"), "sound=\r\non\r\n");
  const std::vector<std::string> events = Events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 3], "CloseGraph");
  EXPECT_EQ(events[events.size() - 2], "MusicStop");
  EXPECT_EQ(events.back(), "Exit 0");
  // The title's graphics closed, the music started on the text screen, then
  // the graphics for the rest of the run.
  const int titleClosed = Find(events, "CloseGraph", Find(events, "InitGraph"));
  const int music = Find(events, "MusicStart 7 14000 0 4 dorvex.mod");
  ASSERT_GE(titleClosed, 0);
  EXPECT_GT(music, titleClosed);
  EXPECT_GT(Find(events, "InitGraph", titleClosed), music);
  // The name dialog's mix, then the menu's.
  const int dialog = Find(events, "MusicSetVolumes 255 0 0 0", music);
  ASSERT_GE(dialog, 0);
  EXPECT_GE(Find(events, "MusicSetVolumes 255 0 255 0", dialog + 1), 0);
}

TEST_F(Scenario, AnExistingNameGoesStraightToTheMenuAndQuitSavesNothingMore) {
  SoundOff();
  const std::string players = PlayerRecord("Zoe", 4, 8, 2) + PlayerRecord("Ann", 2, 6, 7);
  Write("dorvex.dat", players);
  // No confirmation: the "x" ends the start-level notice and "5" quits.
  ASSERT_EQ(Play("Space A n n Enter x 5"), 0) << Read("err.txt");
  EXPECT_EQ(PlayerFile(), players);
}

TEST_F(Scenario, NoAtTheConfirmationSavesNothing) {
  SoundOff();
  EXPECT_EQ(Play("Space B o b Enter n"), 99);  // back in the dialog, waiting
  EXPECT_FALSE(HasPlayerFile());
}

TEST_F(Scenario, CtrlSEndsTheProgramAtTheNextDrawing) {
  SoundOff();
  EXPECT_EQ(Play("Space a b Ctrl-S"), 1);
  EXPECT_NE(Console().find(BgiError), std::string::npos) << Console();
  EXPECT_FALSE(HasPlayerFile());
  const std::vector<std::string> events = Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "CloseGraph");
  EXPECT_EQ(events.back(), "Exit 1");
}

TEST_F(Scenario, OtherPlayerThenStartPlaysAtThatPlayersLevel) {
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Ann", 0, 4, 0) + PlayerRecord("Bob", 3, 9, 5));
  ASSERT_EQ(Play("Space A n n Enter x 2 B o b Enter x 1 shot:game.dump Esc y x 5", "e"), 0)
      << Read("err.txt");
  // A 9 x 9 floor: tiles of 50, the board border's outer ring at (6,6).
  const std::vector<uint8_t> game = Pixels("game.dump");
  ASSERT_FALSE(game.empty());
  EXPECT_EQ(At(game, 6, 200), 14);
  EXPECT_EQ(At(game, 7, 200), 13);
  EXPECT_EQ(At(game, 473, 200), 14);
  // The game counted for Bob, at level 9; Ann is as she was.
  EXPECT_EQ(PlayerFile(), PlayerRecord("Ann", 0, 4, 0) + PlayerRecord("Bob", 4, 9, 5));
}

// A damaged level is played on the nearest floor there is, and the game's
// result is stored for the floor played.
TEST_F(Scenario, ADamagedLevelIsPlayedAndStoredAsTheFloorOnScreen) {
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Ann", 2, 3, 7) + PlayerRecord("Bob", 1, 30, 5));
  ASSERT_EQ(Play("Space A n n Enter x 1 Esc y x 2 B o b Enter x 1 Esc y x 5", "e"), 0)
      << Read("err.txt");
  // Ann: level 3 is played as 4 x 4 and stored as 4 with a fresh hiscore.
  // Bob: level 30 is played as 25 x 25; the record keeps its higher level.
  EXPECT_EQ(PlayerFile(), PlayerRecord("Ann", 3, 4, 0) + PlayerRecord("Bob", 2, 30, 5));
}

TEST_F(Scenario, FixedBoardPlaysEveryGameOnTenByTen) {
  SoundOff();
  ASSERT_EQ(Play("Space A n n Enter y x 1 shot:game.dump Esc y x 5", "h e"), 0) << Read("err.txt");
  const std::vector<uint8_t> game = Pixels("game.dump");
  ASSERT_FALSE(game.empty());
  // 10 x 10: tiles of 45 from (15,15); a 4 x 4 floor would start its border at (7,7).
  EXPECT_EQ(At(game, 6, 200), 14);
  EXPECT_EQ(At(game, 7, 200), 13);
  const std::string file = PlayerFile();
  ASSERT_EQ(file.size(), 23u);
  EXPECT_EQ(file, PlayerRecord("Ann", 1, 10, 0));
}

TEST_F(Scenario, HelpDuringAGameLeavesTheScreenAsItWas) {
  SoundOff();
  ASSERT_EQ(Play("Space A n n Enter y x 1 shot:before.dump F1 shot:help.dump Esc "
                 "shot:after.dump Esc y x 5",
                 "e"),
            0)
      << Read("err.txt");
  const std::string before = Read("before.dump"), after = Read("after.dump");
  ASSERT_EQ(before.size(), 640u * 480u + 48u);
  EXPECT_EQ(after, before);  // pixels and palette, byte for byte
  const std::vector<uint8_t> b = Pixels("before.dump"), h = Pixels("help.dump");
  int outside = 0, inside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in = x >= 480 && x <= 634 && y >= 10 && y <= 399;
      (in ? inside : outside) += At(b, x, y) != At(h, x, y);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

TEST_F(Scenario, ThePauseAfterVGovernsTheThinning) {
  SoundOff();
  // One step right on a fresh 4 x 4 floor thins tile 2 and its multiples: 8 tiles.
  const std::string keys = "Space A n n Enter y x 1 Right wait:3000 Esc y x 5";
  ASSERT_EQ(Play(keys, "e"), 0) << Read("err.txt");
  const int plain200 = CountEvent("Delay 200"), plain500 = CountEvent("Delay 500");
  RemovePlayerFile();
  ASSERT_EQ(Play(keys, "e v 5"), 0) << Read("err.txt");
  EXPECT_EQ(plain200 - CountEvent("Delay 200"), 8);
  EXPECT_EQ(CountEvent("Delay 500") - plain500, 8);
}
}  // namespace
