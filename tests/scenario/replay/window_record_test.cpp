// A game played in the window and recorded, then replayed headless: the same
// trace, shots, sound and register. Also for a run ended by SIGTERM while the
// floor is being thinned.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "game/core/state.h"
#include "record_run.h"
#include "scenario/sound/autopilot.h"

namespace {
const std::string MusicOn = "sound=\r\non\r\n";

// The shots both runs take, before the keys of these positions.
const std::map<int, std::string> Shots = {{1, "a.raw"}, {9, "b.raw"}, {20, "c.raw"}};

// Names are compared in lower case, so DORVEX.dat and dorvex.dat are both found. The result is
// empty when there is no such file and also when the file has no bytes.
std::string PlayerFile(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "dorvex.dat") return ReadFile(e.path());
  }
  return "";
}

// The checks on w alone keep two empty results from passing as equal: its trace must have text,
// its WAV more than 44 bytes, and each shot exactly 640 x 480 + 48 = 307248 bytes.
void ExpectSameRun(const fs::path& window, const Outputs& w, const fs::path& replay, const Outputs& r) {
  EXPECT_EQ(r.exitCode, w.exitCode) << r.err;
  EXPECT_FALSE(w.trace.empty());
  // A failed EXPECT_EQ would put both traces into the message, so only the result of the
  // comparison is handed over.
  EXPECT_TRUE(r.trace == w.trace) << "the traces differ";
  EXPECT_GT(w.wav.size(), 44u);
  EXPECT_TRUE(r.wav == w.wav) << "the WAVs differ: " << w.wav.size() << " and " << r.wav.size() << " bytes";
  EXPECT_EQ(r.recording, w.recording);
  for (const auto& [at, shot] : Shots) {
    const std::string a = ReadFile(window / shot), b = ReadFile(replay / shot);
    EXPECT_EQ(a.size(), 640u * 480u + 48u) << shot;
    EXPECT_TRUE(a == b) << shot << " differs";
  }
}

// The replay runs beside the window run's files, in a directory of its own.
Outputs ReplayHeadless(const fs::path& window, const fs::path& replay) {
  return Replay(replay, RecordingWithShots(ReadFile(window / "rec.txt"), Shots),
                {{"DORVEX_REPLAY_DIR", (replay / "game").string()}});
}

TEST(WindowRecording, AWholeLevelWithMusicAndIdleAnimationReplaysHeadlessAsPlayed) {
  const std::map<std::string, std::string> files = {{"dorvex.cfg", MusicOn}};
  std::vector<PlanStep> plan = Keys("Space A n n Enter y x 1");
  // The condition is tested in the planning child, where the game's BoardSize changes, each time a
  // key is wanted; moves go on until it exceeds 4.
  plan.push_back(Play([] { return BoardSize > 4; }));
  for (const PlanStep& s : Keys("Esc y x 5")) plan.push_back(s);
  // Planning needs the seed and parameters of the window run, or its keys would lead through
  // another game. It has its own directory, so the player file it leaves does not meet the window
  // run's new player.
  const std::string keys = PlanKeys(MakeScratchDir("level_plan", files), plan, 1, {"v", "0"});

  const fs::path window = MakeScratchDir("level_window", files);
  WriteFile(window / "keys.txt", ScriptWithShots(keys, Shots));
  std::map<std::string, std::string> env = Recorded("keys.txt");
  env["DORVEX_SEED"] = "1";
  const Outputs w = RunDorvexWith(window, HostKind::Window, env, {"v", "0"});
  ASSERT_EQ(w.exitCode, 0) << w.err;
  ASSERT_NE(w.trace.find("MusicStart"), std::string::npos);
  ASSERT_NE(w.recording.find("end:quit"), std::string::npos);

  const fs::path replay = MakeScratchDir("level_replay");
  const Outputs r = ReplayHeadless(window, replay);
  ExpectSameRun(window, w, replay, r);
  EXPECT_EQ(PlayerFile(replay / "game"), PlayerFile(window));
  EXPECT_EQ(PlayerFile(replay), "") << "the replay wrote where it was started";
}

struct TraceEvent { uint64_t micros; std::string event; };
// Splits each line at its first blank: "1500 Delay 500" gives 1500 and "Delay 500". A line that
// does not start with a number makes std::stoull throw.
std::vector<TraceEvent> Lines(const std::string& trace) {
  std::vector<TraceEvent> lines;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    lines.push_back({std::stoull(line.substr(0, blank)), line.substr(blank + 1)});
  }
  return lines;
}

// The pauses of the thinning pass after each key the program read.
std::vector<int> ThinningAfterEachKey(const std::string& trace, const std::string& pause) {
  std::vector<int> pauses;
  for (const TraceEvent& e : Lines(trace)) {
    if (e.event.rfind("ReadKey ", 0) == 0) pauses.push_back(0);
    else if (e.event == pause && !pauses.empty()) ++pauses.back();
  }
  return pauses;
}

TEST(WindowRecording, ARunEndedBySigtermWhileThinningReplaysToTheSameEnd) {
  const std::vector<std::string> args = {"v", "5"};  // half a second a thinned tile
  const std::string pause = "Delay 500";
  const std::map<std::string, std::string> files = {{"dorvex.cfg", MusicOn}};
  std::vector<PlanStep> plan = Keys("Space A n n Enter y x 1");
  plan.push_back(Play([] { return QuestionNumber > 3; }));
  for (const PlanStep& s : Keys("Esc y x 5")) plan.push_back(s);
  const std::string keys = PlanKeys(MakeScratchDir("term_plan", files), plan, 1, args);

  // The first key whose pass thins at least four tiles.
  const fs::path whole = MakeScratchDir("term_whole", files);
  WriteFile(whole / "keys.txt", keys);
  // This uncut run has the keys, seed and parameters of the window run below, so a key index and
  // pause count found here can be applied there.
  const Outputs all = RunDorvexWith(whole, HostKind::Headless, {{"DORVEX_KEYS", "keys.txt"},
      {"DORVEX_SEED", "1"}, {"DORVEX_TRACE", "trace.txt"}}, args);
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const std::vector<int> pauses = ThinningAfterEachKey(all.trace, pause);
  int key = 0;
  while (key < int(pauses.size()) && pauses[size_t(key)] < 4) ++key;
  ASSERT_LT(key, int(pauses.size())) << "no long thinning pass in the planned game";

  const fs::path window = MakeScratchDir("term_window", files);
  WriteFile(window / "keys.txt", keys);
  std::map<std::string, std::string> env = Recorded("keys.txt");
  env["DORVEX_SEED"] = "1";
  // The loop below polls rec.txt, and keys left in an older recording would end its wait too
  // early.
  for (const char* f : {"trace.txt", "out.wav", "rec.txt"}) fs::remove(window / f);
  const pid_t pid = StartDorvex(window, HostKind::Window, env, args);
  // The key is recorded as it enters the buffer; a second later the pass is on its third tile.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The index key counts from 0, so the wait ends at key + 1 recorded keys: eight of them for key
  // 7. After the time limit the signal is sent anyway, and the checks below judge the run.
  while (CountKeys(ReadFile(window / "rec.txt")) <= key && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Pauses of 500 ms end at 500 and 1000 ms, so 1200 ms falls into the third, while a pass of four
  // or more lasts at least 2000 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  kill(pid, SIGTERM);
  const Outputs w = ReadOutputs(window, WaitDorvex(pid));
  ASSERT_EQ(w.exitCode, 0) << w.err;
  ASSERT_NE(w.recording.find(" end:SIGTERM"), std::string::npos) << w.recording;

  // The window run ended inside that pass: after some of its pauses, before the rest.
  const std::vector<int> cut = ThinningAfterEachKey(w.trace, pause);
  // Exactly key + 1 counts mean that no later key was read. This also ensures that cut.back() has
  // an element.
  ASSERT_EQ(cut.size(), size_t(key) + 1) << "not ended during the pass of key " << key;
  EXPECT_GT(cut.back(), 0);
  EXPECT_LT(cut.back(), pauses[size_t(key)]);
  const std::vector<TraceEvent> end = Lines(w.trace);
  ASSERT_GE(end.size(), 2u);
  EXPECT_EQ(end.back().event, "Exit 0");

  const fs::path replay = MakeScratchDir("term_replay");
  // The replay is sent no signal; it must come to the same end from the recording alone.
  const Outputs r = Replay(replay, w.recording, {{"DORVEX_REPLAY_DIR", (replay / "game").string()}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.trace == w.trace) << "the traces differ";
  EXPECT_TRUE(r.wav == w.wav) << "the WAVs differ";
  EXPECT_EQ(r.recording, w.recording);
  EXPECT_EQ(PlayerFile(replay / "game"), PlayerFile(window));
}
}  // namespace
