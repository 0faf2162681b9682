// The headless harness end to end: the real dorvex with a key script in, and
// the exit status, trace, screen dump and WAV out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
class Harness : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "dorvex.cfg", std::ios::binary) << "sound=\r\noff\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Script(const std::string& text) { std::ofstream(dir_ / "keys.txt") << text; }

  int Run(const std::string& env) {
    const std::string command = "cd '" + dir_.string() + "' && env DORVEX_HEADLESS=1 " + env +
                                " '" DORVEX_BINARY "' > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ScratchDir dir_{"harness"};
};

TEST_F(Harness, ABadTokenStopsTheRunBeforeTheGameStarts) {
  Script("a b\n  Enter Entr\n");
  EXPECT_EQ(Run("DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt"), 98);
  EXPECT_NE(Read("err.txt").find("\"Entr\" on line 2"), std::string::npos) << Read("err.txt");
  EXPECT_EQ(Read("trace.txt").find("InitGraph"), std::string::npos);
}

TEST_F(Harness, ABadSeedOrAnUnreadableScriptIsRefusedWith98) {
  EXPECT_EQ(Run("DORVEX_SEED=12x"), 98);
  EXPECT_NE(Read("err.txt").find("DORVEX_SEED"), std::string::npos);
  EXPECT_EQ(Run("DORVEX_KEYS=no-such-script.txt"), 98);
  EXPECT_NE(Read("err.txt").find("no-such-script.txt"), std::string::npos);
  fs::create_directory(dir_ / "a-directory");
  EXPECT_EQ(Run("DORVEX_KEYS=a-directory"), 98);
  EXPECT_NE(Read("err.txt").find("a-directory"), std::string::npos);
}

TEST_F(Harness, AUsedUpScriptEndsWith99AndLeavesACompleteTraceDumpAndWav) {
  Script("wait:500 shot:first.dump shot:first.png");
  EXPECT_EQ(Run("DORVEX_SEED=7 DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt DORVEX_WAV=out.wav"), 99);
  EXPECT_NE(Read("err.txt").find("key script ended"), std::string::npos);
  const std::string trace = Read("trace.txt");
  EXPECT_EQ(trace.rfind("0 InitGraph\n", 0), 0u) << trace.substr(0, 200);
  const size_t last = trace.rfind('\n', trace.size() - 2);
  EXPECT_NE(trace.substr(last + 1).find(" Exit 99"), std::string::npos);
  const std::string dump = Read("first.dump");
  ASSERT_EQ(dump.size(), 307200u + 48u);
  for (size_t i = 0; i < 307200; ++i) ASSERT_LT(uint8_t(dump[i]), 16) << i;
  EXPECT_EQ(Read("first.png").substr(1, 3), "PNG");
  const std::string wav = Read("out.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // 44,100 samples of two bytes per emulated second, at least the half second waited.
  EXPECT_GE(wav.size() - 44, 44100u);
}

TEST_F(Harness, TheSameSeedAndScriptGiveTheSameTraceAndScreen) {
  Script("wait:300 shot:a.dump");
  ASSERT_EQ(Run("DORVEX_SEED=3 DORVEX_KEYS=keys.txt DORVEX_TRACE=t1.txt"), 99);
  const std::string trace1 = Read("t1.txt"), dump1 = Read("a.dump");
  fs::remove(dir_ / "a.dump");  // a shot is always a new file
  ASSERT_EQ(Run("DORVEX_SEED=3 DORVEX_KEYS=keys.txt DORVEX_TRACE=t2.txt"), 99);
  EXPECT_EQ(trace1, Read("t2.txt"));
  EXPECT_EQ(dump1, Read("a.dump"));
}

TEST_F(Harness, SigtermEndsTheRunAsTheQuitItemDoes) {
  Script("wait:100000000");
  // The signal is sent as soon as the game catches it (SIGTERM is bit 15 of
  // the caught-signals mask the kernel shows), not after a guessed pause.
  const std::string command = "cd '" + dir_.string() +
                              "' && (env DORVEX_HEADLESS=1 DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt '" DORVEX_BINARY
                              "' > out.txt 2> err.txt & pid=$!; i=0;"
                              " while c=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$pid/status);"
                              "   [ $(( 0x${c:-0} & 0x4000 )) -eq 0 ] && [ $i -lt 2000 ]; do sleep 0.005; i=$((i+1)); done;"
                              " kill -TERM $pid; wait $pid)";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Read("trace.txt").find(" Exit 0\n"), std::string::npos);
}
TEST_F(Harness, AShotWhileTheGraphicsAreClosedShowsTheTextScreen) {
  fs::remove(dir_ / "dorvex.cfg");  // a first run: the sound question on the text screen
  Script("Space wait:100 shot:question.dump 0");
  Run("DORVEX_KEYS=keys.txt");
  const std::string dump = Read("question.dump");
  ASSERT_EQ(dump.size(), 307200u + 48u);
  // "Choose sound:" on the first text row: light grey (colour 7) pixels on rows 40..55.
  int lit = 0, elsewhere = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (dump[size_t(y) * 640 + x] == 7) (y >= 40 && y < 56 && x < 13 * 8 ? lit : elsewhere) += y < 56;
  EXPECT_GT(lit, 100);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(uint8_t(dump[307200 + 21]), 42);  // colour 7 is the text grey
  EXPECT_EQ(uint8_t(dump[307200]), 0);
}
// However the run ends, the trace closes with its exit code and the WAV is written.
TEST_F(Harness, ARunTimeErrorAndTheGraphicsErrorLeaveACompleteTraceAndWav) {
  std::ofstream(dir_ / "dorvex.tek", std::ios::binary) << std::string(79265, '\0');  // one byte short
  Script("Space");
  EXPECT_EQ(Run("DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt DORVEX_WAV=error.wav"), 100);
  EXPECT_NE(Read("out.txt").find("Runtime error 100 at LoadPictures"), std::string::npos);
  std::string trace = Read("trace.txt");
  EXPECT_NE(trace.find(" Exit 100\n"), std::string::npos);
  EXPECT_EQ(Read("error.wav").substr(0, 4), "RIFF");

  fs::remove(dir_ / "dorvex.tek");
  Script("Space A n n Ctrl-S");  // Ctrl-S closes the graphics: the next drawing ends the run
  EXPECT_EQ(Run("DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt DORVEX_WAV=bgi.wav"), 1);
  EXPECT_NE(Read("out.txt").find("BGI Error: Graphics not initialized (use InitGraph)"), std::string::npos);
  trace = Read("trace.txt");
  EXPECT_EQ(trace.compare(trace.size() - 7, 7, "Exit 1\n"), 0) << trace.substr(trace.size() - 60);
  EXPECT_EQ(Read("bgi.wav").substr(0, 4), "RIFF");
}
}  // namespace
