// The sound question on the first run, the file it leaves, and the runs after.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenario.h"

namespace {
const std::string Question =
    "Choose sound:\n0 - no sound whatsoever\n"
    "1 - well yeah, I think I have a Soundblasterish thing or something like that\n";
const std::vector<std::string> MusicStart = {
    "MusicInit", "MusicStart 7 14000 0 4 dorvex.mod", "MusicSetVolumes 255 0 0 0"};
const std::string NewPlayer = " A n n Enter y x";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> First(std::vector<std::string> v, size_t n) {
  v.resize(std::min(v.size(), n));
  return v;
}

TEST(FirstRun, AnswerOneWritesTheFileAndStartsTheMusicInTextMode) {
  const fs::path dir = MakeScratchDir("first_run_one");
  // Space ends the title animation and waits; the question ignores it and
  // the keys after it until the "1".
  const RunResult r = RunDorvex(dir, "Space Enter Esc 2 F2 1");
  EXPECT_EQ(r.exitCode, 99) << r.err;  // the name dialog waits for more keys
  EXPECT_EQ(ReadFile(dir / "dorvex.cfg"), "sound=\r\non\r\n");
  EXPECT_EQ(Count(r.out, Question), 1u) << r.out;

  EXPECT_EQ(First(Events(r.trace, {"Music"}), 3), MusicStart);
  // Between the title's graphics and those of the rest of the run, right after the answer.
  const int titleClosed = Find(r.trace, "CloseGraph");
  const int answer = Find(r.trace, "ReadKey 49");
  const int init = Find(r.trace, "MusicInit");
  const int graphicsAgain = Find(r.trace, "InitGraph", size_t(titleClosed));
  ASSERT_GE(titleClosed, 0);
  EXPECT_LT(titleClosed, answer);
  EXPECT_LT(answer, init);
  EXPECT_LT(init, graphicsAgain);
  EXPECT_EQ(Events(r.trace, {"ReadKey"}),
            (std::vector<std::string>{"ReadKey 32", "ReadKey 13", "ReadKey 27", "ReadKey 50",
                                      "ReadKey 0", "ReadKey 60", "ReadKey 49"}));

  // The next run asks nothing and plays music again; the file stays as it is.
  const RunResult next = RunDorvex(dir, "Space");
  EXPECT_EQ(next.exitCode, 99) << next.err;
  EXPECT_EQ(next.out.find("Choose sound:"), std::string::npos) << next.out;
  EXPECT_EQ(First(Events(next.trace, {"Music"}), 3), MusicStart);
  EXPECT_EQ(ReadFile(dir / "dorvex.cfg"), "sound=\r\non\r\n");
}

TEST(FirstRun, AnswerZeroNeverTouchesTheMusicPlayer) {
  const fs::path dir = MakeScratchDir("first_run_zero");
  const RunResult r = RunDorvex(dir, "Space 0" + NewPlayer + " 1 F2 Esc y x 5");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "dorvex.cfg"), "sound=\r\noff\r\n");
  EXPECT_EQ(Count(r.out, Question), 1u) << r.out;
  EXPECT_TRUE(Events(r.trace, {"Music"}).empty());
  EXPECT_EQ(Events(r.trace, {"CloseGraph", "Exit"}).back(), "Exit 0");
}

// The key that ends the title animation is still waiting and answers at once.
TEST(FirstRun, TheKeyThatEndedTheTitleAnswersTheQuestion) {
  struct Case { std::string key, file; bool music; };
  for (const Case& c : {Case{"1", "sound=\r\non\r\n", true}, Case{"0", "sound=\r\noff\r\n", false}}) {
    const fs::path dir = MakeScratchDir("title_key_" + c.key);
    const RunResult r = RunDorvex(dir, c.key);
    EXPECT_EQ(r.exitCode, 99) << r.err;
    EXPECT_EQ(ReadFile(dir / "dorvex.cfg"), c.file) << c.key;
    EXPECT_EQ(Count(r.out, Question), 1u) << r.out;
    EXPECT_EQ(Events(r.trace, {"ReadKey"}), std::vector<std::string>{"ReadKey " + std::to_string(int(c.key[0]))});
    EXPECT_EQ(Find(r.trace, "MusicInit") >= 0, c.music) << c.key;
  }
}

// Only "on", exactly, in the second line gives music.
TEST(SettingsFile, OnlyAnExactOnInTheSecondLineStartsTheMusic) {
  struct Case { const char* name; std::string file; bool music; };
  const Case cases[] = {{"on", "sound=\r\non\r\n", true},
                        {"capitals", "sound=\r\nON\r\n", false},
                        {"blank_after", "sound=\r\non \r\n", false},
                        {"one_line", "sound=on\r\n", false},
                        {"any_first_line", "\r\non\r\n", true}};
  for (const Case& c : cases) {
    const fs::path dir = MakeScratchDir(std::string("file_") + c.name, {{"dorvex.cfg", c.file}});
    const RunResult r = RunDorvex(dir, "Space" + NewPlayer + " 5");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out.find("Choose sound:"), std::string::npos) << c.name;
    EXPECT_EQ(ReadFile(dir / "dorvex.cfg"), c.file) << c.name;
    const std::vector<std::string> expected =
        c.music ? std::vector<std::string>{"MusicInit", "MusicStart 7 14000 0 4 dorvex.mod",
                                           "MusicSetVolumes 255 0 0 0", "MusicSetVolumes 255 0 0 0",
                                           "MusicSetVolumes 255 0 255 0", "MusicStop"}
                : std::vector<std::string>{};
    EXPECT_EQ(Events(r.trace, {"Music"}), expected) << c.name;
  }
}
}  // namespace
