// The player register against byte fixtures of the player file: loading,
// finding and adding, game results, the sort by name and saving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/players/register.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
// The name may have 16 characters at most: the subtraction is unsigned, so a longer one would wrap
// round to a huge count of blanks.
std::string Padded(const std::string& name) { return name + std::string(16 - name.size(), ' '); }

// One 23-byte record as the file holds it.
std::string RecordBytes(const std::string& name, int games, int level, int hiscore,
                        int lengthByte = 16) {
  // The length byte, 16 name characters and three two-byte numbers make 1 + 16 + 6 = 23 bytes. The
  // name is padded to 16 whatever lengthByte says, so a test can store a length that does not fit
  // the name.
  std::string bytes(1, char(lengthByte));
  bytes += Padded(name);
  // Low byte first, negative numbers in two's complement: 300 becomes 2C 01 and -2 becomes FE FF.
  for (int v : {games, level, hiscore}) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  }
  return bytes;
}

// The names in slot order, from slot 1, without their padding. An all-blank name gives "", because
// npos + 1 wraps to 0.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int slot = 1; slot <= PlayerCount; ++slot) {
    std::string n = PlayerName(PlayerTable[slot]);
    names.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
  }
  return names;
}

// Gives each test a scratch directory of its own and resets the register's program-wide variables,
// which would otherwise carry over from the test before.
class Register : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Enter();
    // A filler that is neither blank nor zero, so that a slot nobody wrote to can be told from a
    // cleared one.
    std::memset(PlayerTable, 0xEE, sizeof PlayerTable);
    PlayerCount = 0;
    CurrentPlayer = 0;
    BoardSize = 4;
    GameScore = 0;
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Opens exactly the name given, so the spelling in a test also checks the case of the file's
  // name. A missing file reads as "", the same as an empty one.
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The order of a directory listing is unspecified, so compare the result only where at most one
  // entry is expected.
  static std::vector<std::string> DirEntries() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    return names;
  }
  // Fills the register by way of the file, so a later SavePlayers has a file to replace. Every
  // record gets 1 game, level 4 and best score 0, which tells it from an added player with 0
  // games.
  void Load(const std::vector<std::string>& names) {
    std::string bytes;
    for (const auto& n : names) bytes += RecordBytes(n, 1, 4, 0);
    WriteFile("dorvex.dat", bytes);
    ReadPlayerFile();
  }
  ScratchDir dir_{"register"};
};


TEST_F(Register, NoFileOrAnEmptyFileGivesAnEmptyRegister) {
  // A stale count, so that the 0 below must come from the reading.
  PlayerCount = 7;
  ReadPlayerFile();
  EXPECT_EQ(PlayerCount, 0);
  EXPECT_TRUE(DirEntries().empty()) << "reading must not create the file";

  WriteFile("dorvex.dat", "");
  PlayerCount = 7;
  ReadPlayerFile();
  EXPECT_EQ(PlayerCount, 0);
}

TEST_F(Register, RecordsLoadAsTheyAreInFileOrder) {
  const std::string zoe = RecordBytes("Zoe", 3, 9, 17), al = RecordBytes("al", -2, 300, 32767);
  WriteFile("DORVEX.DAT", zoe + al);  // matched without regard to case
  ReadPlayerFile();
  ASSERT_EQ(PlayerCount, 2);
  // Compares the record's memory with the file's bytes, which holds only while PlayerRecord has no
  // padding between its fields and the machine stores the low byte first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&PlayerTable[1]), 23), zoe);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&PlayerTable[2]), 23), al);
  EXPECT_EQ(int(PlayerTable[2].GamesPlayed), -2);
  EXPECT_EQ(int(PlayerTable[2].Level), 300);
  EXPECT_EQ(int(PlayerTable[2].HiScore), 32767);
}

TEST_F(Register, AFileEndingInAPartRecordStopsTheProgramWithError100) {
  WriteFile("dorvex.dat", RecordBytes("Ann", 0, 4, 0) + RecordBytes("Bob", 0, 4, 0) + "x");
  // Two whole records are 46 bytes; the 47th begins a third that never ends.
  ASSERT_EQ(fs::file_size("dorvex.dat"), 47u);
  EXPECT_EXIT(REPORTED(ReadPlayerFile()), ::testing::ExitedWithCode(100), "^Runtime error 100 at ");
}

TEST_F(Register, ANewPlayerIsStoredAsSixteenCharactersWithLevelFour) {
  // A search that fails leaves CurrentPlayer at the first free slot, and that is where AddPlayer
  // then puts the new record.
  FindPlayer(Padded("Ann"));
  EXPECT_FALSE(PlayerFound());
  EXPECT_EQ(CurrentPlayer, 1);  // PlayerCount + 1
  ASSERT_TRUE(AddPlayer(Padded("Ann")));
  EXPECT_EQ(PlayerCount, 1);
  EXPECT_EQ(CurrentPlayer, 1);
  SavePlayers();
  // The explicit length 6 is needed because the numbers contain zero bytes; without it the string
  // would end at the first one. The 4 is the level, between 0 games and a best score of 0.
  const std::string expected = std::string("\x10") + "Ann" + std::string(13, ' ') +
                               std::string("\x00\x00\x04\x00\x00\x00", 6);
  // No file was read here, so the save creates one under this spelling. The next tests start from
  // a file and keep its name.
  EXPECT_EQ(ReadFile("DORVEX.dat"), expected);
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"DORVEX.dat"});
}

TEST_F(Register, FindPlayerComparesExactlyAndANewNameComesLast) {
  Load({"Ann", "ANN", "Bob"});
  // "Ann" in slot 1 differs only in case, so slot 2 shows that case counts in a search, although
  // the sort ignores it.
  FindPlayer(Padded("ANN"));
  EXPECT_TRUE(PlayerFound());
  EXPECT_EQ(CurrentPlayer, 2);
  FindPlayer(Padded("bob"));
  EXPECT_FALSE(PlayerFound());
  EXPECT_EQ(CurrentPlayer, 4);
  ASSERT_TRUE(AddPlayer(Padded("bob")));
  EXPECT_EQ(CurrentPlayer, 4);
  SavePlayers();  // saved unsorted: the new player is last in the file
  // Three records of 23 bytes come first, so the fourth starts at offset 69.
  EXPECT_EQ(ReadFile("dorvex.dat").substr(3 * 23, 23), RecordBytes("bob", 0, 4, 0));
}

TEST_F(Register, SavingRewritesTheFileThatWasReadUnderItsOwnName) {
  Load({"Ann"});
  ASSERT_TRUE(AddPlayer(Padded("Bea")));
  SavePlayers();
  // A single entry means that the save left neither a second file in another spelling nor a
  // temporary one.
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"dorvex.dat"});
  EXPECT_EQ(ReadFile("dorvex.dat"), RecordBytes("Ann", 1, 4, 0) + RecordBytes("Bea", 0, 4, 0));
}

struct SortCase {
  std::vector<std::string> before, after;
};

TEST_F(Register, SortByUpperCasedNameWithTheCurrentPlayerFollowingItsRecord) {
  // In the fourth case, comparing each slot with the later ones and exchanging at once turns Cy
  // ann ANN Al into ann Cy ANN Al, Al Cy ANN ann, Al ANN Cy ann and last Al ANN ann Cy. A stable
  // sort would keep ann before ANN, so replacing the algorithm changes the order of such names.
  const SortCase cases[] = {
      {{"Zoe", "bob", "Al", "Alan"}, {"Al", "Alan", "bob", "Zoe"}},
      {{"D", "B", "C", "A"}, {"A", "B", "C", "D"}},
      {{"Ann", "Bea", "ANN"}, {"Ann", "ANN", "Bea"}},
      // Equal keys never change places, but exchanges with others reorder
      // them: the exchange sort, not a stable one.
      {{"Cy", "ann", "ANN", "Al"}, {"Al", "ANN", "ann", "Cy"}},
      // Blank, apostrophe and hyphen before digits, digits before letters.
      {{"Oz", "O2", "O-Ren", "O'Neil", "O Bo"}, {"O Bo", "O'Neil", "O-Ren", "O2", "Oz"}},
      {{"Solo"}, {"Solo"}},
  };
  for (const SortCase& c : cases) {
    // Each slot takes its turn as the current player, with a fresh load because the sort reorders
    // the table. The names of a case differ at least in letter case, so the name alone identifies
    // the record.
    for (int current = 1; current <= int(c.before.size()); ++current) {
      Load(c.before);
      CurrentPlayer = uint8_t(current);
      SortPlayers();
      EXPECT_EQ(Names(), c.after) << c.before[0] << "...";
      std::string name = PlayerName(PlayerTable[CurrentPlayer]);
      EXPECT_EQ(name, Padded(c.before[current - 1])) << "current player from slot " << current;
    }
  }
}

TEST_F(Register, TheCurrentZoeMovesFromSlotOneToSlotFour) {
  Load({"Zoe", "bob", "Al", "Alan"});
  CurrentPlayer = 1;
  SortPlayers();
  EXPECT_EQ(CurrentPlayer, 4);
}

TEST_F(Register, SortingAnEmptyRegisterTouchesNothing) {
  SortPlayers();
  EXPECT_EQ(PlayerCount, 0);
  // With no players the slot after the last is slot 1, and it must still hold the filler from
  // SetUp.
  EXPECT_EQ(PlayerTable[1].NameLength, 0xEE);  // not even the scratch slot
}

// The first three numbers go into the record, board and score into BoardSize and GameScore, and
// the last two are what the record must hold afterwards.
struct ResultCase {
  int level, hiscore, games, board, score;
  int newLevel, newHiscore;
};

TEST_F(Register, AGameResultRaisesTheLevelOrTheBestScoreAtIt) {
  // A board above the stored level raises the level and starts the best score from 0, so 40 gives
  // way to 12. Otherwise the level stays and only a greater score counts, even from a lower floor.
  // In the last row the score of -2 does not beat that fresh 0, where a plain copy would have
  // stored -2.
  const ResultCase cases[] = {
      {6, 40, 5, 7, 12, 7, 12},    // higher floor: best score starts again
      {6, 40, 5, 6, 30, 6, 40},    // same floor, lower score
      {6, 40, 5, 6, 55, 6, 55},    // same floor, higher score
      {12, 20, 5, 10, 33, 12, 33},  // a fixed 10 x 10 floor below the record's
      {12, 20, 5, 10, 3, 12, 20},
      {4, 0, 0, 4, 3, 4, 3},       // a new player leaving level 1 after 3 answers
      {4, 3, 1, 5, 2, 5, 2},       // then level 2 after 2: the 3 of level 1 is gone
      {4, 0, 0, 4, 0, 4, 0},       // leaving at once still counts a game
      {-3, -7, -1, 4, -2, 4, 0},   // fields are never corrected, compared signed
  };
  for (const ResultCase& c : cases) {
    Load({"Ann", "Bob"});
    CurrentPlayer = 2;
    PlayerTable[2].Level = int16_t(c.level);
    PlayerTable[2].HiScore = int16_t(c.hiscore);
    PlayerTable[2].GamesPlayed = int16_t(c.games);
    // A copy of the neighbour, compared byte for byte below, shows that only the current player's
    // record is written.
    const PlayerRecord other = PlayerTable[1];
    BoardSize = int16_t(c.board);
    GameScore = int16_t(c.score);
    RecordGameResult();
    EXPECT_EQ(int(PlayerTable[2].Level), c.newLevel) << c.level << " " << c.board;
    EXPECT_EQ(int(PlayerTable[2].HiScore), c.newHiscore) << c.hiscore << " " << c.score;
    EXPECT_EQ(int(PlayerTable[2].GamesPlayed), c.games + 1);
    EXPECT_EQ(std::memcmp(&other, &PlayerTable[1], sizeof other), 0);
  }
}

TEST_F(Register, AnOverlongNameLengthIsReadAsSixteenAndWrittenBackAsItWas) {
  const std::string longOne = RecordBytes("Zed", 2, 6, 9, 200);
  const std::string shortOne = RecordBytes("Bo", 1, 5, 3, 2);  // "Bo" only
  WriteFile("dorvex.dat", longOne + shortOne + RecordBytes("Amy", 1, 4, 0));
  ReadPlayerFile();
  EXPECT_EQ(PlayerName(PlayerTable[1]), Padded("Zed"));
  EXPECT_EQ(PlayerName(PlayerTable[2]), "Bo");
  FindPlayer(Padded("Zed"));
  EXPECT_EQ(CurrentPlayer, 1);
  FindPlayer(Padded("Bo"));  // "Bo" is two characters, not sixteen
  EXPECT_FALSE(PlayerFound());
  CurrentPlayer = 1;
  SortPlayers();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Amy", "Bo", "Zed"}));
  EXPECT_EQ(CurrentPlayer, 3);
  SavePlayers();
  // longOne and shortOne still carry their length bytes 200 and 2: the limit of sixteen applies
  // when the name is read, and the stored byte moves with its record unchanged.
  EXPECT_EQ(ReadFile("dorvex.dat"), RecordBytes("Amy", 1, 4, 0) + shortOne + longOne);
}

TEST_F(Register, TheRegisterHolds255PlayersAndRefusesMore) {
  std::string bytes;
  // The games field repeats the number in the name, so a record that got mixed up with another
  // would show.
  for (int i = 0; i < 260; ++i) bytes += RecordBytes("P" + std::to_string(i), i, 4, 0);
  bytes += "tail";  // a part record past the 255th is kept as well
  WriteFile("dorvex.dat", bytes);
  ::testing::internal::CaptureStderr();
  // The four odd bytes do not bring error 100 here, unlike a part record within the first 255.
  ReadPlayerFile();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(PlayerCount, 255);
  EXPECT_NE(said.find("255"), std::string::npos) << said;
  EXPECT_NE(said.find("kept"), std::string::npos) << said;
  EXPECT_EQ(PlayerName(PlayerTable[255]), Padded("P254"));

  FindPlayer(Padded("P7"));
  EXPECT_TRUE(PlayerFound());
  // Names count from P0 but slots from 1, so P7 is in slot 8.
  EXPECT_EQ(CurrentPlayer, 8);
  FindPlayer(Padded("Newcomer"));
  EXPECT_FALSE(PlayerFound());
  EXPECT_EQ(CurrentPlayer, 0);  // 256 in one byte
  EXPECT_FALSE(AddPlayer(Padded("Newcomer")));
  EXPECT_EQ(PlayerCount, 255);

  CurrentPlayer = 1;
  SortPlayers();  // uses slot 256 as scratch
  EXPECT_EQ(PlayerName(PlayerTable[CurrentPlayer]), Padded("P0"));
  SavePlayers();
  const std::string saved = ReadFile("dorvex.dat");
  // 260 records and the 4 odd bytes are 5984 bytes. The register accounts for 255 * 23 = 5865 of
  // them, and the other 119 must be carried over by the save.
  ASSERT_EQ(saved.size(), bytes.size());
  EXPECT_EQ(saved.substr(255 * 23), bytes.substr(255 * 23)) << "records 256 on, byte for byte";
  EXPECT_EQ(saved.substr(0, 23), RecordBytes("P0", 0, 4, 0));
  EXPECT_EQ(saved.substr(23, 23), RecordBytes("P1", 1, 4, 0)) << "the first 255 sorted";
  // Names sort by character and not by number, so P10 comes before P2.
  EXPECT_EQ(saved.substr(2 * 23, 23), RecordBytes("P10", 10, 4, 0));

  ::testing::internal::CaptureStderr();
  // The same data cut at the limit, to check that the message needs at least one byte beyond it.
  WriteFile("dorvex.dat", bytes.substr(0, 255 * 23));
  ReadPlayerFile();
  EXPECT_EQ(PlayerCount, 255);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "exactly 255 is not too many";
}

// A save that cannot complete ends the program with the report and its number
// and leaves the previous file byte for byte, with nothing beside it.
TEST_F(Register, AFailedSaveLeavesThePreviousFileIntact) {
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("P" + std::to_string(i));
  Load(many);  // 4600 bytes, more than the full disk below has room for
  const std::string before = ReadFile("dorvex.dat");
  // Added before the child process starts, so the child has a changed register of 201 records to
  // save.
  ASSERT_TRUE(AddPlayer(Padded("Cy")));
  // The limit is set inside the child process, so it does not bind the test program. Both share
  // the directory, which lets the checks below see what the failed save left behind.
  EXPECT_EXIT(REPORTED({
                LimitFileSize();
                SavePlayers();
              }),
              ::testing::ExitedWithCode(101),
              "^Runtime error 101 at SavePlayers\ndorvex.dat.[0-9]+.tmp: File too large\n");
  EXPECT_EQ(ReadFile("dorvex.dat"), before);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(".")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1) << "the temporary file is removed";
}
}  // namespace
