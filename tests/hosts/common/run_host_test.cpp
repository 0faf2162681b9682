// The program run more than once in one process, through the one start-up:
// every run starts from the machine and the game as a fresh process has them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/files.h"
#include "pc/host.h"
#include "support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The DORVEX_* settings of one run, cleared again when it is over.
class Settings {
 public:
  void Set(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
    names_.push_back(name);
  }
  ~Settings() {
    for (const char* name : names_) unsetenv(name);
  }

 private:
  std::vector<const char*> names_;
};

struct RunOutput {
  int code;
  std::string trace, wav, recording, players;
};

// A headless run in dir with DORVEX_KEYS=keys; what it left.
RunOutput Headless(const fs::path& dir, const std::string& keys, const std::string& name) {
  Settings s;
  s.Set("DORVEX_KEYS", keys);
  s.Set("DORVEX_SEED", "5");
  s.Set("DORVEX_TRACE", (dir / (name + ".trace")).string());
  s.Set("DORVEX_WAV", (dir / (name + ".wav")).string());
  s.Set("DORVEX_RECORD", (dir / (name + ".keys")).string());
  s.Set("DORVEX_REPLAY_DIR", (dir / name).string());  // used by a recording only
  const int code = RunHeadless();
  const fs::path played = fs::exists(dir / name) ? dir / name : dir;
  return {code, ReadFile(dir / (name + ".trace")), ReadFile(dir / (name + ".wav")),
          ReadFile(dir / (name + ".keys")), ReadFile(played / "DORVEX.dat")};
}

TEST(RunHost, AReplayRunTwiceInOneProcessGivesTheRecordedRunBothTimes) {
  ScratchDir dir("run_host");
  dir.Enter();
  SetInstalledDataDir(DORVEX_DATA_DIR);
  // A first run: the sound question (music on), a new player, a few steps, a
  // game left with Esc, and the script used up in the main menu.
  std::ofstream(dir / "typed.txt") << "Space 1 A n n Enter y Enter 1 Right Down Right Down Esc y Enter\n";
  const RunOutput typed = Headless(dir, (dir / "typed.txt").string(), "typed");
  ASSERT_EQ(typed.code, 99);
  ASSERT_NE(typed.trace.find("MusicStart"), std::string::npos) << "a run with music";
  ASSERT_GT(typed.wav.size(), 44u);
  ASSERT_EQ(typed.players.size(), 23u) << "one player saved";
  const RunOutput first = Headless(dir, (dir / "typed.keys").string(), "first");
  const RunOutput second = Headless(dir, (dir / "typed.keys").string(), "second");
  for (const RunOutput* replay : {&first, &second}) {
    EXPECT_EQ(replay->code, 99);
    EXPECT_TRUE(replay->trace == typed.trace) << "the replay's trace is the recorded run's";
    EXPECT_TRUE(replay->wav == typed.wav) << "the replay's sound is the recorded run's";
    EXPECT_TRUE(replay->recording == typed.recording) << "a recording of the replay is the recording";
    EXPECT_EQ(replay->players, typed.players);
  }
  EXPECT_EQ(fs::current_path(), dir.path()) << "each replay went back to where it started";
  SetInstalledDataDir("");
}
}  // namespace
