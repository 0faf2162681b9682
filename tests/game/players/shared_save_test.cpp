// Saving when other games share the player file: what this game changed is
// done again on the file as the others left it, and the table follows.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/players/register.h"
#include "support/player_record.h"
#include "support/scratch_dir.h"

namespace {
std::string Padded(const std::string& name) { return name + std::string(16 - name.size(), ' '); }

std::string Join(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}

class SharedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Enter();
    PlayerCount = 0;
    CurrentPlayer = 0;
  }
  static void WriteFile(const std::string& bytes) {
    std::ofstream("DORVEX.dat", std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string ReadFile() {
    std::ifstream in("DORVEX.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Table() {
    return std::string(reinterpret_cast<const char*>(&PlayerTable[1]), PlayerCount * 23u);
  }
  // The end of a game of the current player, as the summary does it.
  static void EndGame(int board, int score) {
    BoardSize = int16_t(board);
    GameScore = int16_t(score);
    RecordGameResult();
    SortPlayers();
    SavePlayers();
  }
  static void Select(const std::string& name) {
    FindPlayer(Padded(name));
    if (!PlayerFound()) {
      ASSERT_TRUE(AddPlayer(Padded(name)));
    }
    SavePlayers();
  }
  ScratchDir dir_{"shared_save"};
};

struct MergeCase {
  const char* what;
  std::vector<std::string> atStart;     // the file this game read
  std::vector<std::string> meanwhile;   // the file as other games left it after this one's selection
  const char* name;                     // this game's player, added if new
  int board, score;                     // its game
  std::vector<std::string> saved;       // the file after this game's save
  int current;                          // the slot of this game's player then
};

TEST_F(SharedSave, ThisGamesChangesAreDoneAgainOnTheFileAsOthersLeftIt) {
  const MergeCase cases[] = {
      {"alone: what the game writes without sharing",
       {PlayerRecord("Zoe", 3, 9, 20)}, {PlayerRecord("Zoe", 3, 9, 20), PlayerRecord("Ann", 0, 4, 0)},
       "Ann", 5, 2,
       {PlayerRecord("Ann", 1, 5, 2), PlayerRecord("Zoe", 3, 9, 20)}, 1},
      {"another game added a player and played one",
       {PlayerRecord("Zoe", 3, 9, 20)},
       {PlayerRecord("Zoe", 4, 10, 1), PlayerRecord("Ann", 0, 4, 0), PlayerRecord("Bob", 1, 4, 7)},
       "Ann", 4, 3,
       {PlayerRecord("Ann", 1, 4, 3), PlayerRecord("Bob", 1, 4, 7), PlayerRecord("Zoe", 4, 10, 1)}, 1},
      {"the same name added by both: one record, both games",
       {}, {PlayerRecord("Ann", 1, 6, 9)}, "Ann", 6, 4, {PlayerRecord("Ann", 2, 6, 9)}, 1},
      {"the result goes to the record as it stands now, by the game's rule",
       {PlayerRecord("Ann", 5, 6, 40)}, {PlayerRecord("Ann", 6, 6, 40)}, "Ann", 7, 12,
       {PlayerRecord("Ann", 7, 7, 12)}, 1},
      {"a lower floor's score can still beat the best, as in the game",
       {PlayerRecord("Ann", 5, 6, 40)}, {PlayerRecord("Ann", 6, 8, 3)}, "Ann", 6, 30,
       {PlayerRecord("Ann", 7, 8, 30)}, 1},
      {"the others' players keep their place in the sort",
       {PlayerRecord("bob", 1, 4, 0), PlayerRecord("Zed", 1, 4, 0)},
       {PlayerRecord("bob", 1, 4, 0), PlayerRecord("Zed", 1, 4, 0), PlayerRecord("Al", 1, 4, 0),
        PlayerRecord("ANN", 2, 5, 1)},
       "Zed", 4, 0,
       {PlayerRecord("Al", 1, 4, 0), PlayerRecord("ANN", 2, 5, 1), PlayerRecord("bob", 1, 4, 0),
        PlayerRecord("Zed", 2, 4, 0)}, 4},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Join(c.atStart));
    ReadPlayerFile();
    Select(c.name);
    WriteFile(Join(c.meanwhile));
    EndGame(c.board, c.score);
    EXPECT_EQ(ReadFile(), Join(c.saved));
    EXPECT_EQ(Table(), ReadFile()) << "the table is the merged one";
    EXPECT_EQ(int(CurrentPlayer), c.current);
    EXPECT_EQ(PlayerName(PlayerTable[CurrentPlayer]), Padded(c.name));
  }
}

TEST_F(SharedSave, ANewPlayerAnotherGameAlsoAddedIsStoredOnce) {
  WriteFile(PlayerRecord("Zoe", 1, 4, 0));
  ReadPlayerFile();
  FindPlayer(Padded("Ann"));
  ASSERT_FALSE(PlayerFound());
  ASSERT_TRUE(AddPlayer(Padded("Ann")));
  WriteFile(PlayerRecord("Zoe", 1, 4, 0) + PlayerRecord("Ann", 3, 5, 2));  // saved meanwhile
  SavePlayers();
  EXPECT_EQ(ReadFile(), PlayerRecord("Zoe", 1, 4, 0) + PlayerRecord("Ann", 3, 5, 2));
  EXPECT_EQ(CurrentPlayer, 2);
}

// A file that lacks a player this game knows, or counts fewer games for one,
// is an older copy: those records come back as this game knows them, the
// others stay as the file has them, and a line says so.
TEST_F(SharedSave, AnOlderCopyInPlaceOfTheFileGetsThisGamesPlayersBack) {
  WriteFile(PlayerRecord("Ann", 9, 6, 5) + PlayerRecord("Cy", 4, 5, 1) + PlayerRecord("Dee", 2, 4, 0));
  ReadPlayerFile();
  Select("Dee");
  WriteFile(PlayerRecord("Ann", 3, 5, 0) + PlayerRecord("Bob", 1, 4, 0) + PlayerRecord("Dee", 1, 4, 0));
  ::testing::internal::CaptureStderr();
  EndGame(4, 6);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(), PlayerRecord("Ann", 9, 6, 5) + PlayerRecord("Bob", 1, 4, 0) +
                            PlayerRecord("Cy", 4, 5, 1) + PlayerRecord("Dee", 3, 4, 6));
  EXPECT_NE(said.find("older"), std::string::npos) << said;
  EXPECT_NE(said.find("1 players put back and 2 brought up to date"), std::string::npos) << said;
  EXPECT_EQ(PlayerName(PlayerTable[CurrentPlayer]), Padded("Dee"));

  ::testing::internal::CaptureStderr();
  EndGame(4, 1);  // the file is this game's own again: nothing to say
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Filled up by another game, the file has no room for this game's new player:
// the others' records are saved, this game goes on with its own table and says
// whose games are not stored.
TEST_F(SharedSave, AFileFilledByOthersKeepsTheirPlayersAndTheGameGoesOnWithItsOwn) {
  std::string others;
  for (int i = 0; i < MaxPlayers - 1; ++i) others += PlayerRecord("P" + std::to_string(i), 1, 4, 0);
  WriteFile(others);
  ReadPlayerFile();
  FindPlayer(Padded("Newcomer"));
  ASSERT_TRUE(AddPlayer(Padded("Newcomer")));
  WriteFile(others + PlayerRecord("Zz", 1, 4, 0));  // the 255th, added meanwhile
  for (int game = 0; game < 2; ++game) {
    ::testing::internal::CaptureStderr();
    if (game == 0) SavePlayers();  // the end of the selection
    if (game == 1) EndGame(5, 3);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("full (255 players): Newcomer"), std::string::npos) << said;
    const std::string saved = ReadFile();
    ASSERT_EQ(saved.size(), 255u * 23);
    EXPECT_EQ(saved.find("Newcomer"), std::string::npos);
    EXPECT_NE(saved.find(PlayerRecord("Zz", 1, 4, 0)), std::string::npos);
    ASSERT_EQ(PlayerCount, MaxPlayers);
    EXPECT_EQ(PlayerName(PlayerTable[CurrentPlayer]), Padded("Newcomer"));
  }
  EXPECT_EQ(int(PlayerTable[CurrentPlayer].GamesPlayed), 1);
  EXPECT_EQ(int(PlayerTable[CurrentPlayer].Level), 5);
}

// A game that holds the lock (here a child that took it and waits) makes the
// save wait, with a line once it has waited a second; when it lets go the save
// goes on, merged. A holder that ends without letting go (killed) leaves
// nothing to wait for.
TEST_F(SharedSave, ASaveWaitsForTheGameHoldingTheLockAndNotForAKilledOne) {
  WriteFile(PlayerRecord("Zoe", 1, 4, 0));
  ReadPlayerFile();
  Select("Ann");
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "holder killed" : "holder lets go after 1.5 s");
    const std::string other = killed ? "Cy" : "Bob";  // the player the holder saves
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
      const int fd = open("DORVEX.lck", O_RDWR | O_CREAT, 0666);
      struct flock whole = {};
      whole.l_type = F_WRLCK;
      if (fd < 0 || fcntl(fd, F_SETLK, &whole) != 0) _exit(1);
      std::ofstream("DORVEX.dat", std::ios::binary | std::ios::app) << PlayerRecord(other, 2, 4, 0);
      (void)!write(ready[1], "x", 1);
      if (killed) pause();
      usleep(1500 * 1000);
      unlink("DORVEX.lck");
      _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    close(ready[0]);
    close(ready[1]);
    if (killed) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      ASSERT_TRUE(std::ifstream("DORVEX.lck").good()) << "a killed holder leaves its lock file";
    }
    ::testing::internal::CaptureStderr();
    EndGame(4, 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (!killed) waitpid(holder, nullptr, 0);
    EXPECT_EQ(said.find("waiting") != std::string::npos, !killed) << said;
    const std::string saved = ReadFile();
    EXPECT_NE(saved.find(PlayerRecord(other, 2, 4, 0)), std::string::npos) << "the holder's save kept";
    EXPECT_FALSE(std::ifstream("DORVEX.lck").good()) << "the lock file is removed after the save";
  }
  EXPECT_EQ(ReadFile(), Join({PlayerRecord("Ann", 2, 4, 1), PlayerRecord("Bob", 2, 4, 0),
                              PlayerRecord("Cy", 2, 4, 0), PlayerRecord("Zoe", 1, 4, 0)}));
}

// A lock that is never let go (a game stopped in the middle of its save) ends
// the save after the bounded wait with the DOS error for a locked file,
// the register untouched.
TEST_F(SharedSave, ALockHeldForTooLongEndsTheSaveWithError33) {
  WriteFile(PlayerRecord("Zoe", 1, 4, 0));
  ReadPlayerFile();
  Select("Ann");
  const std::string before = ReadFile();
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open("DORVEX.lck", O_RDWR | O_CREAT, 0666);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    if (fd < 0 || fcntl(fd, F_SETLK, &whole) != 0) _exit(1);
    pause();
  }
  usleep(100 * 1000);
  EXPECT_EXIT(REPORTED(EndGame(4, 2)), ::testing::ExitedWithCode(33),
              "Runtime error 33 at SavePlayers\nDORVEX.lck: still locked by another game after 15 seconds\n");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(ReadFile(), before);
}
}  // namespace
