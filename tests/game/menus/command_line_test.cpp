// The game's options: "v" with the next parameter as its number, "h", "e";
// everything else ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/startup.h"
#include "game/core/state.h"
#include "pc/params.h"

namespace {
struct CommandLineCase {
  std::vector<std::string> params;
  int16_t thinDelay;
  uint8_t fixedBoard, idleEnabled;
};

void ReadOptions(const std::vector<std::string>& params) {
  std::vector<std::string> words = {"dorvex"};
  words.insert(words.end(), params.begin(), params.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  SetCommandLine(int(argv.size()), argv.data());
  ThinDelay = 2;
  FixedBoard = 0;
  IdleEnabled = 1;
  ReadCommandLine();
}

TEST(CommandLine, OptionsAndTheNumberAfterV) {
  const CommandLineCase cases[] = {
      {{}, 2, 0, 1},
      {{"v", "5"}, 5, 0, 1},
      {{"v"}, 0, 0, 1},                 // missing number reads as empty text
      {{"v", "h"}, 0, 1, 1},            // "h" is the number text and an option
      {{"v", "3", "v", "7"}, 7, 0, 1},  // the later one wins
      {{"v", "e"}, 0, 0, 0},
      {{"h", "e"}, 2, 1, 0},
      {{"v", "$10"}, 16, 0, 1},
      {{"v", "-3"}, -3, 0, 1},
      {{"v", "  +12"}, 12, 0, 1},
      {{"v", "5x"}, 0, 0, 1},
      {{"5", "v"}, 0, 0, 1},
      {{"x", "v", "9", "h"}, 9, 1, 1},
  };
  for (const CommandLineCase& c : cases) {
    ReadOptions(c.params);
    std::string line;
    for (const std::string& p : c.params) line += "[" + p + "]";
    EXPECT_EQ(ThinDelay, c.thinDelay) << line;
    EXPECT_EQ(FixedBoard, c.fixedBoard) << line;
    EXPECT_EQ(IdleEnabled, c.idleEnabled) << line;
  }
}

TEST(CommandLine, OnlyExactLowerCaseWordsAreOptions) {
  for (const char* word : {"V", "H", "E", "-h", "/e", "-v", "hh", "h ", " e", "ve"}) {
    ReadOptions({word, "4"});
    EXPECT_EQ(ThinDelay, 2) << word;
    EXPECT_EQ(FixedBoard, 0) << word;
    EXPECT_EQ(IdleEnabled, 1) << word;
  }
}
}  // namespace
