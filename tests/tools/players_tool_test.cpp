// dorvex-players: the table, the CSV, the merge of several machines' files,
// damaged files refused and inputs never written over; and the registers of
// real games.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/player_record.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
class PlayersTool : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the tool in the scratch directory; its exit code, its output in out_ and err_.
  int Tool(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && '" DORVEX_PLAYERS_TOOL "' " + args +
                                " > tool.out 2> tool.err";
    const int status = std::system(command.c_str());
    out_ = Read("tool.out");
    err_ = Read("tool.err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ScratchDir dir_{"players_tool"};
  std::string out_, err_;
};

std::string Damaged(std::string record, size_t at, char byte) {
  record[at] = byte;
  return record;
}

TEST_F(PlayersTool, ListAndCsvShowEachPlayerWithTheLevelAsTheGameShowsIt) {
  Write("DORVEX.dat", PlayerRecord("Ann", 12, 9, 31) + PlayerRecord("O'Neil", 0, 4, 0) +
                          PlayerRecord("-5 Jo", 3, 5, 2) + Damaged(PlayerRecord("Q\"x", 1, 4, 1), 3, '\x07'));
  ASSERT_EQ(Tool("list"), 0) << err_;
  EXPECT_EQ(out_,
            "name              level   best  games\n"
            "Ann                   6     31     12\n"
            "O'Neil                1      0      0\n"
            "-5 Jo                 2      2      3\n"
            "Q\"?                   1      1      1\n");
  ASSERT_EQ(Tool("csv DORVEX.dat"), 0) << err_;
  EXPECT_EQ(out_,
            "name,level,best score,games\r\n"
            "\"Ann\",6,31,12\r\n"
            "\"O'Neil\",1,0,0\r\n"
            "\"'-5 Jo\",2,2,3\r\n"  // not a formula in a spreadsheet
            "\"Q\"\"?\",1,1,1\r\n");
  Write("DORVEX.dat", "");
  ASSERT_EQ(Tool("csv"), 0) << err_;
  EXPECT_EQ(out_, "name,level,best score,games\r\n");
}

// The same name in several files is one player: games added, the highest
// level, the best score at that level; the rest as it was; sorted as the game
// sorts (Ann and ANN are two players, next to each other).
TEST_F(PlayersTool, MergeCombinesEachPlayersRecordsAndSortsAsTheGame) {
  Write("a.dat", PlayerRecord("Ann", 3, 6, 10) + PlayerRecord("bob", 1, 4, 2));
  Write("b.dat", PlayerRecord("Zed", 4, 5, 5) + PlayerRecord("ANN", 1, 4, 0) + PlayerRecord("Ann", 2, 7, 4));
  Write("c.dat", PlayerRecord("Ann", 1, 7, 9) + PlayerRecord("bob", 2, 4, 1));
  ASSERT_EQ(Tool("merge a.dat b.dat c.dat -o class.dat"), 0) << err_;
  EXPECT_EQ(Read("class.dat"), PlayerRecord("Ann", 6, 7, 9) + PlayerRecord("ANN", 1, 4, 0) +
                                   PlayerRecord("bob", 3, 4, 2) + PlayerRecord("Zed", 4, 5, 5));
  EXPECT_NE(err_.find("4 players from 3 files"), std::string::npos) << err_;
  // In any order of the files, the same players.
  ASSERT_EQ(Tool("merge c.dat a.dat b.dat -o again.dat"), 0) << err_;
  EXPECT_EQ(Read("again.dat"), Read("class.dat"));
}

struct DamagedCase {
  const char* what;
  const char* args;  // the damaged or missing file is "bad.dat"
  int code;
  const char* report;
};

// A file the game would not read whole is refused with the game's own report
// and its number; a merge with one damaged input writes nothing at all.
TEST_F(PlayersTool, DamagedAndMissingFilesAreRefusedAndNothingIsWritten) {
  Write("good.dat", PlayerRecord("Ann", 1, 4, 0));
  Write("out.dat", "kept");
  const DamagedCase cases[] = {
      {"two records and a byte", "list bad.dat", 100,
       "Runtime error 100 at LoadPlayers\nbad.dat: the file ends inside record 3"},
      {"two records and a byte", "merge good.dat bad.dat -o out.dat", 100,
       "Runtime error 100 at LoadPlayers\nbad.dat: the file ends inside record 3"},
      {"missing", "csv bad.dat", 2, "Runtime error 2 at LoadPlayers\nbad.dat: No such file or directory"},
      {"missing", "merge bad.dat good.dat -o out.dat", 2, "Runtime error 2 at LoadPlayers\nbad.dat: "},
      {"a directory", "list bad.dat", 5, "Runtime error 5 at LoadPlayers\nbad.dat: Is a directory"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.args);
    fs::remove_all(dir_ / "bad.dat");
    if (std::string(c.what) == "two records and a byte")
      Write("bad.dat", PlayerRecord("Ann", 1, 4, 0) + PlayerRecord("Bob", 1, 4, 0) + "x");
    if (std::string(c.what) == "a directory") fs::create_directory(dir_ / "bad.dat");
    EXPECT_EQ(Tool(c.args), c.code);
    EXPECT_EQ(err_.rfind(c.report, 0), 0u) << err_;
    EXPECT_NE(err_.find("refused; nothing was written"), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
    EXPECT_EQ(Read("out.dat"), "kept");
  }
}

TEST_F(PlayersTool, AMergeNeverWritesOverOneOfItsFiles) {
  Write("a.dat", PlayerRecord("Ann", 1, 4, 0));
  Write("b.dat", PlayerRecord("Bob", 1, 4, 0));
  ASSERT_EQ(link((dir_ / "a.dat").c_str(), (dir_ / "linked.dat").c_str()), 0);
  for (const char* out : {"a.dat", "./b.dat", "linked.dat"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(Tool(std::string("merge a.dat b.dat -o ") + out), 1);
    EXPECT_NE(err_.find("is one of the files merged; it is not written over"), std::string::npos) << err_;
  }
  EXPECT_EQ(Read("a.dat"), PlayerRecord("Ann", 1, 4, 0));
  EXPECT_EQ(Read("b.dat"), PlayerRecord("Bob", 1, 4, 0));
  for (const char* args : {"", "merge a.dat", "merge -o x.dat", "list a.dat b.dat", "sort a.dat"}) {
    EXPECT_EQ(Tool(args), 1) << args;
    EXPECT_NE(err_.find("usage: dorvex-players"), std::string::npos) << args;
  }
}

// The registers two real games leave (one player each, then one played on the
// fixed floor), listed and merged as a teacher would collect them.
TEST_F(PlayersTool, TheRegistersOfRealGamesListAndMerge) {
  const std::string games[][2] = {
      {"one", "Space A n n Enter y x 1 Esc y x 1 Esc y x 5"},
      {"two", "Space A n n Enter y x 1 Esc y x 2 C a t Enter y x 1 Esc y x 5"},
  };
  for (const auto& [name, keys] : games) {
    fs::create_directory(dir_ / name);
    Write(name + "/dorvex.cfg", "sound=\r\noff\r\n");
    Write(name + "/keys.txt", keys + "\n");
    const std::string command = "cd '" + (dir_ / name).string() +
                                "' && DORVEX_HEADLESS=1 DORVEX_SEED=3 DORVEX_KEYS=keys.txt '" DORVEX_BINARY
                                "' h e > out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Read(name + "/out.txt");
  }
  ASSERT_EQ(Tool("list two/DORVEX.dat"), 0) << err_;
  EXPECT_EQ(out_,
            "name              level   best  games\n"
            "Ann                   7      0      1\n"
            "Cat                   7      0      1\n");
  ASSERT_EQ(Tool("merge one/DORVEX.dat two/DORVEX.dat -o class.dat"), 0) << err_;
  EXPECT_EQ(Read("class.dat"), PlayerRecord("Ann", 3, 10, 0) + PlayerRecord("Cat", 1, 10, 0));
}
}  // namespace
