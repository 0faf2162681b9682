// A recording puts each key back where it entered the buffer: while the clock
// moved on, when a key test found the buffer empty, or when ReadKey waited,
// also several in one microsecond. A program that logs what it sees runs once
// with a host that types at all three moments and records, then again
// replaying the recording; the two logs must be the same.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pc/clock.h"
#include "replay/key_script.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/keyboard.h"
#include "replay/recording.h"
#include "support/scratch_dir.h"

namespace {
// What the program saw, and when.
std::string RunProgramLogging() {
  std::ostringstream log;
  for (int i = 0; i < 3000; ++i) {
    if (KeyPressed()) log << EmulatedMicros() << " key " << int(ReadKey()) << "\n";
    if (i % 250 == 249) log << EmulatedMicros() << " read " << int(ReadKey()) << "\n";
    AdvanceClock(37 + i % 5);
  }
  return log.str();
}

// Types at every moment: a key and a pair in one microsecond as the clock
// passes a mark, a key at every 40th empty test, and in ReadKey either at once
// or, every other time, not before the clock brings one (a window's person).
class TypingHost : public Host {
 public:
  void ClockAdvanced(uint64_t now) override {
    if (now < nextMark_) return;
    nextMark_ += 7919;
    PushKeystroke('c', 46);
    if (++marks_ % 3 == 0) PushKeystroke(0, 72), PushKeystroke('C', 46);
  }
  void KeyboardFoundEmpty() override {
    if (++empties_ % 40 == 0) PushKeystroke('p', 25);
  }
  void WaitForKey() override {
    if (++waits_ % 2) {
      PushKeystroke('r', 19);
      return;
    }
    while (KeysWaiting() == 0) WaitFrameForKey();
  }

 private:
  uint64_t nextMark_ = 5000;
  int marks_ = 0, empties_ = 0, waits_ = 0;
};

// Types nothing: everything comes from the replay.
class IdleHost : public Host {
 public:
  void WaitForKey() override { _exit(3); }  // the replay should have had the key
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs fn in a child (the clock starts at 0 in each) and returns its exit code.
template <typename Fn>
int InChild(Fn fn) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    fn();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecordingMoments, EveryKeyComesBackWhereItEntered) {
  ScratchDir dir("moments");
  const std::string recording = (dir / "rec.txt").string();
  ASSERT_EQ(InChild([&] {
              static TypingHost host;
              SetHost(&host);
              if (!StartRecording(recording, 1)) _exit(2);
              std::ofstream(dir / "typed.log") << RunProgramLogging();
              FinishRecording(0);
            }), 0);
  const std::string typed = ReadAll(dir / "typed.log"), rec = ReadAll(recording);
  for (const char* seen : {" key 99\n", " key 67\n", " key 112\n", " read 114\n", " read 99\n", " key 0\n"})
    ASSERT_NE(typed.find(seen), std::string::npos) << "the typing host never gave" << seen;
  int moments[3] = {0, 0, 0};
  for (const ScriptItem& item : ParseKeyScript(rec).items)
    if (item.kind == ScriptItem::Stamp) ++moments[item.ch];
  for (int m : moments) ASSERT_GT(m, 0) << "keys of all three moments";
  ASSERT_NE(rec.find(" c Up C\n"), std::string::npos) << "three keys of one microsecond on one line";

  ASSERT_EQ(InChild([&] {
              static IdleHost host;
              SetHost(&host);
              KeyScript script = ParseKeyScript(rec);
              if (!script.error.empty()) _exit(4);
              StartReplay(std::move(script), nullptr, nullptr);
              if (!StartRecording((dir / "again.txt").string(), 1)) _exit(2);
              std::ofstream(dir / "replayed.log") << RunProgramLogging();
              FinishRecording(0);
            }), 0);
  EXPECT_TRUE(ReadAll(dir / "replayed.log") == typed) << "the replay saw something else";
  EXPECT_EQ(ReadAll(dir / "again.txt"), rec) << "a recording of the replay is the recording";
}
}  // namespace
