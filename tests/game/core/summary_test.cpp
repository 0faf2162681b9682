// The summary after a game: the record updated, the register sorted and saved
// before anything is drawn, then the result beside the floor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/core/summary.h"
#include "game/graphics/idle.h"
#include "game/graphics/palette.h"
#include "game/graphics/panels.h"
#include "files/files.h"
#include "pc/graph.h"
#include "hosts/common/screen_shot.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/screen.h"
#include "game/players/register.h"
#include "support/script_host.h"
#include "game/text/draw_text.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
std::string Padded(const std::string& name) { return name + std::string(16 - name.size(), ' '); }

std::vector<bool> Footprint(int x1, int y1, int x2, int y2) {
  std::vector<bool> shape;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) shape.push_back(ScreenPixels()[y * ScreenWidth + x] != 15);
  return shape;
}

// Types one key once the summary waits; says at the end of the run whether
// the summary panel had been drawn.
class SummaryHost : public Host {
 public:
  SummaryHost() {
    ClearKeyboard();
    SetHost(this);
  }
  ~SummaryHost() override { SetHost(nullptr); }
  void KeyboardFoundEmpty() override {
    if (++empties_ != 3) return;
    if (const char* dir = std::getenv("DORVEX_TEST_SHOTS"))
      WriteScreenShot(std::string(dir) + "/summary_" + std::to_string(GameScore) + ".png");
    PushKeystroke(' ', 57);
  }
  void WaitForKey() override { throw ScriptEnded(); }
  void Shutdown(int) override {
    // The right edge of the panel's outer ring, on the background of the play screen.
    const bool drawn = ScreenPixels()[240 * ScreenWidth + 634] != 15;
    std::fprintf(stderr, drawn ? "summary drawn\n" : "summary not drawn\n");
  }

 private:
  int empties_ = 0;
};

class Summary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Enter();
    InitGraph();
    ChangeColourScheme();
    FadeOut(31);  // the colours a level fades in with
    IdleEnabled = 0;
    PlayerCount = 0;
    for (const char* name : {"Zoe", "Ann", "bob"}) AddPlayer(Padded(name));
    CurrentPlayer = 2;  // Ann, new: level 4, no games
  }
  // The play screen of the last level under the summary.
  static void EndGame(int board, int score) {
    BoardSize = int16_t(board);
    GameScore = int16_t(score);
    DrawPlayScreen();
    FadeIn(31);
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ScratchDir dir_{"summary"};
};

struct Game {
  int board, score;
  std::string level, games, hiscore;  // as shown
};

TEST_F(Summary, ShowsTheLevelTheScoreTheGamesAndTheBestScoreOfTheStoredRecord) {
  const Game games[] = {
      {4, 3, "1", "1", "3"},  // a new player leaves level 1 after 3 answers
      {5, 2, "2", "2", "2"},  // the next game reaches level 2: the 3 of level 1 no longer counts
      {5, 0, "2", "3", "2"},  // leaving at once still counts a game
      {4, 9, "1", "4", "9"},  // a lower floor keeps the level, yet its score beats the best
  };
  for (const Game& g : games) {
    SCOPED_TRACE("game " + g.games);
    EndGame(g.board, g.score);
    SummaryHost host;
    ShowGameSummary();
    EXPECT_EQ(KeysWaiting(), 0);

    // Sorted before the save, the current player followed to its new slot.
    EXPECT_EQ(PlayerName(PlayerTable[CurrentPlayer]), Padded("Ann"));
    EXPECT_EQ(CurrentPlayer, 1);
    const std::string file = ReadFile("DORVEX.dat");
    ASSERT_EQ(file.size(), 3u * 23);
    EXPECT_EQ(file.substr(0, 23), std::string(reinterpret_cast<const char*>(&PlayerTable[1]), 23));
    EXPECT_EQ(file.substr(1, 3) + file.substr(24, 3) + file.substr(47, 3), "AnnbobZoe");

    // Every text of the panel where the layout puts it.
    const int o = BoardOffset;
    const std::vector<bool> shown = Footprint(473, o - 9, 634, 488 - o);
    DrawPanel(473, o - 9, 634, 488 - o);
    DrawMediumText("gamescore:", 500, 240);
    DrawLargeText(std::to_string(g.score), 540, 260);
    DrawSmallText("( this was your", 510, 300);
    DrawSmallText(g.games + "~ game )", 525, 310);
    DrawMediumText("hiscore:", 520, 320);
    DrawLargeText(g.hiscore, 540, 340);
    DrawSmallText("( this is your hiscore", 500, 380);
    DrawSmallText("at this level )", 520, 390);
    DrawLargeText("level " + g.level, 492, 405);
    DrawPromptText("press a key...", 520, 450);
    EXPECT_EQ(shown, Footprint(473, o - 9, 634, 488 - o));
  }
}


TEST_F(Summary, AFailedSaveEndsTheProgramBeforeTheSummaryIsDrawn) {
  SavePlayers();
  const std::string saved = ResolveFileName("DORVEX.dat");
  fs::remove(saved);
  fs::create_directory(saved);  // no file can be saved under that name now
  EndGame(6, 12);
  EXPECT_EXIT(REPORTED({
                SummaryHost host;
                ShowGameSummary();
              }),
              // (after the line that says the players are missing from the file)
              ::testing::ExitedWithCode(5), "\nRuntime error 5 at [^\n]*\n[^\n]*\nsummary not drawn\n");
  EXPECT_TRUE(fs::is_directory(saved));
}
}  // namespace
