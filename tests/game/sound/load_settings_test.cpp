/*
 * Checks how LoadSoundSettings arrives at SoundState: from the second line of an existing settings
 * file, or else from a key typed at a question whose answer is then written to the file. The
 * parameterized cases cover the reading, and the question tests cover keys, console text and the
 * stored result. In both, state 1 must also start the music and state 0 must not. The last tests
 * deal with a file that cannot be read and one that cannot be created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pc/console.h"
#include "game/sound/sound_state.h"
#include "sound_fixture.h"
#include "support/program_end.h"
#include "support/script_host.h"
#include "support/unprivileged.h"

namespace {
const std::vector<std::string> MusicStarted = {
    "MusicInit", "MusicStart 7 14000 0 4 dorvex.mod", "MusicSetVolumes 255 0 0 0"};

struct FileCase {
  const char* what;
  std::string fileName, content;
  int16_t state;
};

// GoogleTest calls this to show the parameter in its messages, so a failing case appears by its
// label.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

class SettingsFileTest : public ScratchDirTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, SecondLineExactlyOnMeansMusic) {
  const FileCase& c = GetParam();
  WriteWholeFile(c.fileName, c.content);
  // No case expects -1, so a load that left SoundState unassigned would fail.
  SoundState = -1;
  const uint64_t console = ConsoleGeneration();
  StartTrace();
  LoadSoundSettings();
  const std::vector<std::string> events = StopTrace();

  EXPECT_EQ(SoundState, c.state);
  EXPECT_EQ(events, c.state == 1 ? MusicStarted : std::vector<std::string>{});
  EXPECT_EQ(ConsoleGeneration(), console) << "nothing is asked when the file is there";
  EXPECT_EQ(ReadWholeFile(c.fileName), c.content) << "the file is only read";
  // The two entries are the settings file and trace.txt, which StartTrace puts in the same
  // directory and StopTrace leaves there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2) << "no file is added";
}

// In LongFirstLineThenOn, a reader that took leftover x's for the second line would end in state 0
// instead of 1.
const std::string LongLine(300, 'x');

// The label of each case becomes part of its test name, so it must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(
    Variants, SettingsFileTest,
    ::testing::Values(
        FileCase{"On", "dorvex.cfg", "sound=\r\non\r\n", 1},
        FileCase{"Off", "dorvex.cfg", "sound=\r\noff\r\n", 0},
        FileCase{"Capitals", "dorvex.cfg", "sound=\r\nON\r\n", 0},
        FileCase{"BlankAfter", "dorvex.cfg", "sound=\r\non \r\n", 0},
        FileCase{"BlankBefore", "dorvex.cfg", "sound=\r\n on\r\n", 0},
        FileCase{"OtherWord", "dorvex.cfg", "sound=\r\nyes\r\n", 0},
        FileCase{"OneLineWithBoth", "dorvex.cfg", "sound=on\r\n", 0},
        FileCase{"OnlyOnInFirstLine", "dorvex.cfg", "on\r\n", 0},
        FileCase{"Empty", "dorvex.cfg", "", 0},
        FileCase{"AnyFirstLine", "dorvex.cfg", "volume=11\r\non\r\n", 1},
        FileCase{"EmptyFirstLine", "dorvex.cfg", "\r\non\r\n", 1},
        FileCase{"NoLineEndAtTheEnd", "dorvex.cfg", "sound=\r\non", 1},
        FileCase{"UnixLineEnds", "dorvex.cfg", "sound=\non\n", 1},
        FileCase{"MoreLinesAfter", "dorvex.cfg", "sound=\r\non\r\noff\r\n", 1},
        // the rest of an over-long first line is skipped, not taken as the second
        FileCase{"LongFirstLine", "dorvex.cfg", LongLine + "on\r\noff\r\n", 0},
        FileCase{"LongFirstLineThenOn", "dorvex.cfg", LongLine + "\r\non\r\n", 1},
        FileCase{"NameInCapitals", "DORVEX.CFG", "sound=\r\non\r\n", 1}),
    [](const auto& info) { return std::string(info.param.what); });

using SoundQuestionTest = ScratchDirTest;

TEST_F(SoundQuestionTest, OnlyZeroOrOneAnswerAndTheAnswerIsKept) {
  struct Answer {
    std::string keys, file;
    int16_t state;
  };
  // In the first round the seven keys before 1 must all be passed over, among them 2, a digit just
  // outside the choices; in the second, 9 and Right come before the accepted 0.
  for (const Answer& a : {Answer{"Enter Esc 2 Space x Up F2 1", "sound=\r\non\r\n", 1},
                          Answer{"Enter 9 Right 0", "sound=\r\noff\r\n", 0}}) {
    // Without this the second round would find the file saved by the first, and no question would
    // be asked.
    std::filesystem::remove("dorvex.cfg");
    ScriptHost host(a.keys);
    SoundState = -1;
    StartTrace();
    ::testing::internal::CaptureStdout();
    LoadSoundSettings();
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::vector<std::string> events = StopTrace();

    EXPECT_EQ(SoundState, a.state) << a.keys;
    EXPECT_TRUE(host.keys.UsedUp()) << "only the last key answers: " << a.keys;
    EXPECT_EQ(ReadWholeFile("dorvex.cfg"), a.file);
    // The three lines of the question and nothing else: no key is echoed.
    EXPECT_EQ(console,
              "Choose sound:\n"
              "0 - no sound whatsoever\n"
              "1 - well yeah, I think I have a Soundblasterish thing or something like that\n");

    std::vector<std::string> music;
    // Only the music calls are compared, so trace lines of other kinds, such as key reads, do not
    // matter here.
    for (const std::string& e : events)
      if (e.rfind("Music", 0) == 0) music.push_back(e);
    EXPECT_EQ(music, a.state == 1 ? MusicStarted : std::vector<std::string>{});
  }
}

TEST_F(SoundQuestionTest, AKeyAlreadyWaitingAnswersAtOnce) {
  ScriptHost host;
  // The key is queued before the question appears, and the host is given no script of its own, so
  // the answer has to come from this keystroke.
  PushKeystroke('1', 2);
  SoundState = -1;
  LoadSoundSettings();
  EXPECT_EQ(SoundState, 1);
  EXPECT_EQ(ReadWholeFile("dorvex.cfg"), "sound=\r\non\r\n");
}

// A file without read permission cannot be opened, but it can be replaced. The
// run is an ordinary player's (root can open anything).
TEST(SoundQuestionRun, ReplacesAFileOfTheSameNameThatCannotBeReadAndKeepsItsMode) {
  Unprivileged game;
  const std::filesystem::path cfg = game.PlayDir() / "DORVEX.CFG";
  std::ofstream(cfg, std::ios::binary) << "sound=\r\nsomething\r\n";
  game.Chown(cfg);
  // The mode is cut down only after the content is written and the owner set; from here the owner
  // may write the file but not read it.
  std::filesystem::permissions(cfg, std::filesystem::perms::owner_write);
  EXPECT_EQ(game.Run("Space 0"), 99) << game.Out() << game.Err();  // the script ends in the name dialog
  EXPECT_NE(game.Out().find("Choose sound:"), std::string::npos) << game.Out();
  EXPECT_EQ(std::filesystem::status(cfg).permissions(), std::filesystem::perms::owner_write);
  // Reading the result back needs read permission, so the mode is widened here, after the check
  // that the game kept it.
  std::filesystem::permissions(cfg, std::filesystem::perms::owner_all);
  EXPECT_EQ(Unprivileged::Slurp(cfg), "sound=\r\noff\r\n");
  // A new dorvex.cfg created beside DORVEX.CFG would make this count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.PlayDir()),
                          std::filesystem::directory_iterator()), 1)
      << "one entry, under the name it had";
}

using SoundSettingsDeathTest = ScratchDirTest;

TEST_F(SoundSettingsDeathTest, AFileThatCannotBeCreatedEndsTheProgram) {
  // A directory of that name cannot be opened as a file: the question comes,
  // and then creating the file fails with DOS error 5.
  std::filesystem::create_directory("dorvex.cfg");
  // The block runs in a child process, so neither the exit nor the redirected output affects this
  // one. The pattern is matched against standard error only, which is why the child points its
  // standard output there.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report goes to the text console, that is standard output
        ScriptHost host("1");
        EXITS_AS_PROGRAM(LoadSoundSettings());
      },
      ::testing::ExitedWithCode(5), "Runtime error 5 at LoadSoundSettings");
}
}  // namespace
