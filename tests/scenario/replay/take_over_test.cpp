// Taking over a replay: a recording plays in a real window (under Xvfb) at its
// pace, a real key stops it there and the game goes on live; the new
// recording holds the replayed keys, then the live ones, and replays as the
// window ran.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "replay/key_script.h"
#include "record_run.h"

namespace {
using Clock = std::chrono::steady_clock;

// A display of our own: Xvfb picks a free number and says which. It must not
// reset when its last client leaves: a reset writes the number again, to a pipe
// nobody reads any more, and the server dies of it.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The number and its newline come in two writes; the server dies if the
    // pipe is closed between them, so the line is read whole.
    std::string line;
    char c;
    while (line.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (!line.empty()) name_ = ":" + line;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

bool Have(const char* program) {
  return std::system(("command -v " + std::string(program) + " > /dev/null").c_str()) == 0;
}

int Xdotool(const std::string& display, const std::string& args) {
  return std::system(("DISPLAY=" + display + " xdotool " + args + " > /dev/null 2>&1").c_str());
}

// The lines of a recording up to (not with) its end.
std::vector<std::string> KeyLines(const std::string& recording) {
  std::vector<std::string> lines;
  std::istringstream in(recording);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == '@' && line.find(" end:") == std::string::npos) lines.push_back(line);
  return lines;
}

TEST(TakingOver, ARealKeyStopsTheReplayAndTheGameGoesOnLive) {
  if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (./setup.sh installs them)";
  // A recorded game that waits three seconds before each of its moves.
  const std::map<std::string, std::string> files = {{"dorvex.cfg", "sound=\r\noff\r\n"}};
  const fs::path rec = MakeScratchDir("take_over_record", files);
  WriteFile(rec / "keys.txt", "Space A n n Enter y x 1 wait:3000 6 wait:3000 3 2 Esc y x 5\n");
  const Outputs original = RunDorvexWith(rec, HostKind::Headless,
      {{"DORVEX_SEED", "9"}, {"DORVEX_KEYS", "keys.txt"}, {"DORVEX_RECORD", "rec.txt"}});
  ASSERT_EQ(original.exitCode, 0) << original.err;

  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const fs::path dir = MakeScratchDir("take_over_window");
  WriteFile(dir / "replay.keys", original.recording);
  std::map<std::string, std::string> env = Recorded("replay.keys");
  env["DORVEX_REPLAY_DIR"] = (dir / "game").string();
  env["DORVEX_SCALE"] = "1";
  env["DISPLAY"] = display.name();
  env["SDL_VIDEODRIVER"] = "x11";
  for (const char* f : {"trace.txt", "out.wav", "rec.txt"}) fs::remove(dir / f);
  const pid_t pid = StartDorvex(dir, HostKind::Window, env);

  // Once the replay has typed the game's first key, Esc is pressed in the window, long before
  // the replay's next move; then the quit is confirmed, the summary closed and the menu left.
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  const std::vector<std::string> replayed = KeyLines(original.recording);
  int ended = -1;
  while (KeyLines(ReadFile(dir / "rec.txt")).size() < 8 && Clock::now() < giveUp) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(ended, -1) << "the window run ended early: " << ReadFile(dir / "err.txt");
  ASSERT_GE(KeyLines(ReadFile(dir / "rec.txt")).size(), 8u)
      << "the replay did not get on: " << ReadFile(dir / "err.txt") << ReadFile(dir / "rec.txt");
  ASSERT_EQ(Xdotool(display.name(), "search --sync --name DORVEX windowfocus --sync key Escape"), 0)
      << "display " << display.name();
  for (const char* key : {"y", "x", "5"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Xdotool(display.name(), std::string("key ") + key);
  }
  const Outputs w = ReadOutputs(dir, WaitDorvex(pid));
  ASSERT_EQ(w.exitCode, 0) << w.err;
  EXPECT_NE(w.err.find("replay stopped at"), std::string::npos) << w.err;

  // The new recording: the replayed keys up to the game's first, then the live keys at clock moments.
  const std::vector<std::string> now = KeyLines(w.recording);
  ASSERT_EQ(now.size(), 8u + 4u) << w.recording;
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(now[i], replayed[i]) << i;
  for (size_t i = 8; i < now.size(); ++i) {
    const std::string stamp = now[i].substr(0, now[i].find(' '));
    EXPECT_TRUE(stamp.back() != '?' && stamp.back() != '!') << now[i] << ": typed in the window";
  }
  EXPECT_NE(w.recording.find(" end:quit\n"), std::string::npos);
  EXPECT_NE(now[8].find(" Esc"), std::string::npos);

  // And the game taken over replays as it was played.
  const fs::path again = MakeScratchDir("take_over_again");
  const Outputs r = Replay(again, w.recording, {{"DORVEX_REPLAY_DIR", (again / "game").string()}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.trace == w.trace) << "the traces differ";
  EXPECT_TRUE(r.wav == w.wav) << "the WAVs differ";
  EXPECT_EQ(ReadFile(again / "game" / "DORVEX.dat"), ReadFile(dir / "game" / "DORVEX.dat"));
}
}  // namespace
