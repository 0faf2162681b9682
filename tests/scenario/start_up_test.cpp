// Where the real dorvex keeps its files, and the two parameters it answers
// itself: runs of the binary in a scratch directory with a home of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "start"); fs::create_directories(dir_ / "home"); }

  // Runs dorvex in start/ with HOME at home/ and only the settings given.
  int Run(const std::string& env, const std::string& args = "") {
    const std::string command = "cd '" + (dir_ / "start").string() +
                                "' && env -u DORVEX_HEADLESS -u DORVEX_KEYS -u DORVEX_DIR -u XDG_DATA_HOME "
                                "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME='" +
                                (dir_ / "home").string() + "' " + env + " '" DORVEX_BINARY "' " + args +
                                " > ../out.txt 2> ../err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in a directory, without regard to case as the game finds them.
  std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
      names.insert(n);
    }
    return names;
  }
  // From the title to the quit item: the sound question, a new player "Ann".
  void WriteWholeRun(const fs::path& file) { std::ofstream(file) << "Space 0 A n n Enter y x 5\n"; }

  ScratchDir dir_{"start_up"};
};

TEST_F(StartUp, HelpAndVersionPrintAndEndWithoutStartingTheGame) {
  struct Case {
    const char* args;
    const char* begins;
  };
  for (Case c : {Case{"--help", "Usage: dorvex [v N] [h] [e]\n"}, Case{"--version", "dorvex 1.0\n"},
                 Case{"h --version e", "dorvex 1.0\n"}, Case{"--help --version", "Usage: dorvex"}}) {
    EXPECT_EQ(Run("DORVEX_HEADLESS=1 DORVEX_TRACE=trace.txt", c.args), 0) << c.args;
    EXPECT_EQ(Read(dir_ / "out.txt").rfind(c.begins, 0), 0u) << c.args << ": " << Read(dir_ / "out.txt");
    EXPECT_EQ(Read(dir_ / "err.txt"), "") << c.args;
    EXPECT_TRUE(fs::is_empty(dir_ / "start")) << c.args << ": no trace, no files";
    EXPECT_TRUE(fs::is_empty(dir_ / "home")) << c.args;
  }
  // Only the exact words: anything else is ignored as before and the game starts.
  for (const char* args : {"-help", "--HELP", "-v", "help"}) {
    std::ofstream(dir_ / "keys.txt") << "Space 0 A n n Enter y x 5\n";
    EXPECT_EQ(Run("DORVEX_HEADLESS=1 DORVEX_KEYS=../keys.txt DORVEX_TRACE=trace.txt", args), 0) << args;
    EXPECT_NE(Read(dir_ / "start/trace.txt").find(" Exit 0"), std::string::npos) << args;
    fs::remove_all(dir_ / "start");
    fs::create_directory(dir_ / "start");
  }
}

// A player's run that names no directory: the game's directory is made in the
// user's data directory, and nothing lands where the game was started. (Without
// a display the window host ends at once, after the directory is made.)
TEST_F(StartUp, APlayersRunMakesItsDirectoryInTheUsersDataDirectory) {
  EXPECT_EQ(Run(""), 1);
  const fs::path made = dir_ / "home/.local/share/dorvex";
  EXPECT_TRUE(fs::is_directory(made)) << Read(dir_ / "err.txt");
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_empty(dir_ / "start"));

  EXPECT_EQ(Run("XDG_DATA_HOME='" + (dir_ / "xdg").string() + "'"), 1);
  EXPECT_TRUE(fs::is_directory(dir_ / "xdg/dorvex"));
  EXPECT_TRUE(fs::is_empty(dir_ / "start"));
}

// DORVEX_DIR names the game's directory: the sound setting and the player file
// land there, while the key script, the trace and the shots keep the paths they
// named from where the game was started.
TEST_F(StartUp, DorvexDirHoldsTheGamesFilesAndThePathSettingsKeepTheirMeaning) {
  std::ofstream(dir_ / "start/keys.txt") << "Space 0 A n n Enter y x shot:menu.png 5\n";
  EXPECT_EQ(Run("DORVEX_HEADLESS=1 DORVEX_DIR=games/one DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt"), 0)
      << Read(dir_ / "err.txt");
  EXPECT_EQ(Names(dir_ / "start/games/one"), (std::set<std::string>{"dorvex.cfg", "dorvex.dat"}));
  EXPECT_EQ(Names(dir_ / "start"), (std::set<std::string>{"games", "keys.txt", "menu.png", "trace.txt"}));
  EXPECT_NE(Read(dir_ / "start/trace.txt").find(" Exit 0"), std::string::npos);
  EXPECT_EQ(Read(dir_ / "start/games/one/dorvex.cfg"), "sound=\r\noff\r\n");
  EXPECT_NE(Read(dir_ / "out.txt").find("Choose sound:"), std::string::npos);

  // The next run finds the setting there: no sound question.
  Run("DORVEX_HEADLESS=1 DORVEX_DIR=games/one DORVEX_KEYS=keys.txt");
  EXPECT_EQ(Read(dir_ / "out.txt").find("Choose sound:"), std::string::npos) << Read(dir_ / "out.txt");
  EXPECT_TRUE(fs::is_empty(dir_ / "home"));
}

TEST_F(StartUp, DorvexDirDotAndKeyScriptsPlayInTheCurrentDirectory) {
  WriteWholeRun(dir_ / "start/keys.txt");
  const std::string xdg = "XDG_DATA_HOME='" + (dir_ / "xdg").string() + "' ";
  for (const std::string& env : {std::string("DORVEX_DIR=. DORVEX_HEADLESS=1 DORVEX_KEYS=keys.txt"),
                                 std::string("DORVEX_HEADLESS=1 DORVEX_KEYS=keys.txt"), xdg + "DORVEX_HEADLESS=1 DORVEX_KEYS=keys.txt"}) {
    fs::remove(dir_ / "start/dorvex.cfg");
    fs::remove(dir_ / "start/DORVEX.dat");
    Run(env);
    EXPECT_EQ(Read(dir_ / "start/dorvex.cfg").rfind("sound=", 0), 0u) << env << ": " << Read(dir_ / "err.txt");
    EXPECT_TRUE(fs::is_empty(dir_ / "home")) << env;
    EXPECT_FALSE(fs::exists(dir_ / "xdg")) << env;
  }
}

TEST_F(StartUp, ADirectoryThatCannotBeMadeStopsTheRunBeforeTheGameStarts) {
  std::ofstream(dir_ / "start/a-file") << "x";
  EXPECT_EQ(Run("DORVEX_DIR=a-file/below DORVEX_TRACE=trace.txt"), 98);
  EXPECT_NE(Read(dir_ / "err.txt").find("a-file/below"), std::string::npos) << Read(dir_ / "err.txt");
  EXPECT_EQ(Names(dir_ / "start"), std::set<std::string>{"a-file"});
}
}  // namespace
