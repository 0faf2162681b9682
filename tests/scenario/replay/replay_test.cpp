// Headless recordings and their replays: what the header carries and what a
// replay takes from it, refuses, and where it plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <sstream>

#include "replay/key_script.h"
#include "record_run.h"

namespace {
const std::string Off = "sound=\r\noff\r\n";
// The explicit length of 23 keeps the zero bytes, where a plain literal would end at the first
// one. "\x10" is a literal of its own because A and B are hex digits and would be read as part of
// the escape.
const std::string TwoPlayers = std::string("\x10" "Ann             \x02\x00\x05\x00\x07\x00", 23) +
                               std::string("\x10" "Bob             \x01\x00\x04\x00\x03\x00", 23);
// Ann types her name, a game of a few moves, back to the menu, quit.
const std::string Game = "Space Ann Enter x 1 6 3 2 Esc y x 5";
// Turns the token Ann into the three keys A, n, n and puts each token on a line of its own. "Space
// Ann Enter" becomes Space, A, n, n, Enter, so a key index given to ScriptWithShots counts the
// letters one by one.
std::string WithNameSpelled(const std::string& keys) {
  std::string out;
  std::istringstream in(keys);
  std::string t;
  while (in >> t) {
    if (t == "Ann") out += "A\nn\nn\n";
    else out += t + "\n";
  }
  return out;
}

// Inside this namespace the struct hides the function of the same name from record_run.h, which is
// why Record has to call ::Recorded.
struct Recorded { fs::path dir; Outputs run; };

// Makes a fresh directory with the given files, plays the keys there and keeps the directory, so
// that a test can compare the files the game left with those of a replay. The seed is fixed at 77,
// and the tests of the header and of a differing seed count on that number.
Recorded Record(const std::string& name, const std::map<std::string, std::string>& files,
                const std::string& keys, const std::vector<std::string>& args = {}) {
  const fs::path dir = MakeScratchDir(name, files);
  WriteFile(dir / "keys.txt", WithNameSpelled(keys));
  std::map<std::string, std::string> env = ::Recorded("keys.txt");
  env["DORVEX_SEED"] = "77";
  return {dir, RunDorvexWith(dir, HostKind::Headless, env, args)};
}

// Takes the directory from the line where the game names it, or gives "" if there is no such line.
// For "replaying in /tmp/x" and a newline, the lead is 13 characters and the newline stands at 19,
// so 19 - 0 - 13 = 6 characters are cut out: "/tmp/x".
std::string ReplayDir(const std::string& err) {
  const std::string lead = "replaying in ";
  const size_t at = err.find(lead);
  if (at == std::string::npos) return "";
  return err.substr(at + lead.size(), err.find('\n', at) - at - lead.size());
}

TEST(Recording, TheHeaderCarriesTheSeedTheCommandLineAndTheStartingFiles) {
  // The register is laid down as DORVEX.DAT but looked up below as dorvex.dat: the header uses the
  // lower-case name whatever the spelling on disk.
  const Recorded r = Record("header", {{"dorvex.cfg", Off}, {"DORVEX.DAT", TwoPlayers}}, Game, {"v", "0"});
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  const KeyScript s = ParseKeyScript(r.run.recording);
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.header.seed, 77u);
  EXPECT_EQ(s.header.args, (std::vector<std::string>{"v", "0"}));
  EXPECT_EQ(s.header.files.at("dorvex.dat"), TwoPlayers);
  EXPECT_EQ(s.header.files.at("dorvex.cfg"), Off);
  // The last 9 characters are "end:quit" and its newline, so nothing may follow the end mark.
  EXPECT_EQ(r.run.recording.substr(r.run.recording.size() - 9), "end:quit\n");

  // A first run: neither file there.
  const Recorded first = Record("header_first", {}, "Space 0 " + Game);
  const KeyScript f = ParseKeyScript(first.run.recording);
  // A file that was not there still has an entry, since at() would throw without one; the entry
  // tests false. That is how a replay can tell a missing file from an empty one.
  EXPECT_FALSE(f.header.files.at("dorvex.dat"));
  EXPECT_FALSE(f.header.files.at("dorvex.cfg"));
  EXPECT_TRUE(f.header.args.empty());
}

TEST(Recording, AReplayRunsAsRecordedInAScratchDirectoryAndLeavesTheCurrentOneAlone) {
  const Recorded r = Record("scratch", {{"dorvex.cfg", Off}, {"dorvex.dat", TwoPlayers}}, Game, {"v", "0"});
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  // This register differs from the recorded one. If the replay read it, the run would go another
  // way, and if it wrote to the current directory, "mine" would be gone.
  const fs::path here = MakeScratchDir("scratch_replay", {{"dorvex.dat", "mine"}});
  const Outputs p = Replay(here, r.run.recording, {{"DORVEX_KEEP_REPLAY_DIR", "1"}});  // the recorded command line
  EXPECT_EQ(p.exitCode, 0) << p.err;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both traces in full.
  EXPECT_TRUE(p.trace == r.run.trace);
  EXPECT_EQ(p.recording, r.run.recording);
  EXPECT_EQ(ReadFile(here / "dorvex.dat"), "mine");
  const std::string scratch = ReplayDir(p.err);
  ASSERT_FALSE(scratch.empty()) << p.err;
  EXPECT_NE(fs::path(scratch), here);
  EXPECT_NE(p.err.find("the replay directory is kept: " + scratch), std::string::npos) << p.err;
  EXPECT_EQ(fs::status(scratch).permissions(), fs::perms::owner_all) << "private to the player";
  EXPECT_EQ(ReadFile(fs::path(scratch) / "dorvex.dat"), ReadFile(r.dir / "dorvex.dat"));
  // Shows that the recorded game did change the register; otherwise the comparison above could
  // hold with two files nobody had written.
  EXPECT_NE(ReadFile(r.dir / "dorvex.dat"), TwoPlayers) << "the game was stored";
  // The game was told to keep this directory, so the test has to remove it.
  fs::remove_all(scratch);

  // Not asked to keep it, the directory goes at the end, also when the run is
  // refused after it was laid out (here: the trace cannot be written).
  const struct {
    std::map<std::string, std::string> env;
    int exit;
  } ends[] = {{{}, 0}, {{{"DORVEX_TRACE", "no-such-dir/trace.txt"}}, 98}};
  // The second case names a trace in a directory that does not exist. Replay lays this setting
  // over the standard trace.txt, and the run ends with 98 after the scratch directory has been
  // announced, so the cleanup on the refusal path is tested too.
  for (const auto& e : ends) {
    const Outputs q = Replay(here, r.run.recording, e.env);
    EXPECT_EQ(q.exitCode, e.exit) << q.err;
    const std::string gone = ReplayDir(q.err);
    ASSERT_FALSE(gone.empty()) << q.err;
    EXPECT_FALSE(fs::exists(gone)) << gone;
  }
}

// A shot is a new file of a plain name: a key script or a recording (a file
// players pass around) can name no path elsewhere, no file that is there and
// none of the game's own files; such a script ends with 98 and writes nothing.
TEST(Recording, AShotIsANewFileOfAPlainNameInTheDirectoryOfTheRun) {
  const Recorded r = Record("shots", {{"dorvex.cfg", Off}}, Game);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  const fs::path outside = MakeScratchDir("shots_outside");
  // Both ways of asking for a shot are covered, and names of the game's files are refused in any
  // of the mixed spellings tried here. The absolute path and the one with ".." fail on their form,
  // the last three on what already stands in the directory.
  const struct {
    std::string shot;
    bool recording;  // in a recording, else in a plain key script
    const char* says;
  } cases[] = {
      {"DORVEX.dat", true, "one of the game's files"},
      {"dorvex.CFG", false, "one of the game's files"},
      {"Dorvex.Mod", false, "one of the game's files"},
      {"../escape.png", true, "a plain file name"},
      {(outside / "abs.png").string(), false, "a plain file name"},
      {"..", false, "a plain file name"},
      {"taken.png", true, "there is already an entry of that name"},
      {"link.png", false, "there is already an entry of that name"},
      {"pipe", true, "there is already an entry of that name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    const fs::path here = MakeScratchDir("shots_replay", {{"dorvex.cfg", Off}, {"dorvex.dat", TwoPlayers},
                                                          {"taken.png", "mine"}});
    // This path lies in the parent directory, outside the one made afresh for the case. A file
    // left there by an earlier run would fail the check below.
    fs::remove(here.parent_path() / "escape.png");
    // The link dangles, as victim is never created. An existence test that follows links would
    // find nothing there, and writing through the link would then create victim outside the run's
    // directory.
    fs::create_symlink(outside / "victim", here / "link.png");
    // Opening a FIFO for writing normally blocks until there is a reader, so a shot that tried to
    // write here could hang the run instead of ending it.
    ASSERT_EQ(mkfifo((here / "pipe").c_str(), 0600), 0);
    // Key 2 is the first n of the name: Space is 0 and A is 1. The bad shot thus stands in the
    // middle of the script, yet the run must be refused before it plays the keys ahead of it.
    const std::string keys = c.recording ? RecordingWithShots(r.run.recording, {{2, c.shot}})
                                         : ScriptWithShots(WithNameSpelled(Game), {{2, c.shot}});
    // The directory game does not exist yet, so its absence afterwards shows that the script was
    // checked before the replay was laid out.
    const Outputs p = Replay(here, keys, {{"DORVEX_REPLAY_DIR", (here / "game").string()}});
    EXPECT_EQ(p.exitCode, 98) << p.err;
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    EXPECT_EQ(ReadFile(here / "dorvex.dat"), TwoPlayers);
    EXPECT_EQ(ReadFile(here / "dorvex.cfg"), Off);
    EXPECT_EQ(ReadFile(here / "taken.png"), "mine");
    EXPECT_TRUE(fs::is_fifo(here / "pipe"));
    EXPECT_FALSE(fs::exists(here.parent_path() / "escape.png"));
    EXPECT_FALSE(fs::exists(outside / "abs.png"));
    EXPECT_FALSE(fs::exists(outside / "victim")) << "not through the link";
    EXPECT_FALSE(fs::exists(here / "game")) << "refused before anything was laid out";
    fs::remove_all(here);
  }
  // Two shots of one name in one script: the second would write over the first.
  const fs::path here = MakeScratchDir("shots_twice", {{"dorvex.cfg", Off}});
  // Neither name is taken on disk at the start, so the clash has to be found by comparing the
  // shots of the script with each other.
  const Outputs p = Replay(here, "shot:a.png Space shot:a.png");
  EXPECT_EQ(p.exitCode, 98);
  EXPECT_NE(p.err.find("a second shot of that name"), std::string::npos) << p.err;
  EXPECT_FALSE(fs::exists(here / "a.png"));
}

TEST(Recording, ANamedReplayDirectoryMustBeThePlayersOwnAndHoldNoneOfTheGamesFiles) {
  const Recorded r = Record("named_refused", {{"dorvex.cfg", Off}, {"dorvex.dat", TwoPlayers}}, Game);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  // The first two directories have acceptable permissions and fail on their contents; the last two
  // are empty and fail on their mode. The sticky bit of 01777 does not help, since others can
  // still create files there.
  const struct {
    const char* what;
    fs::perms mode;
    const char* file;  // in the directory before the replay ("" none)
    const char* says;
  } cases[] = {
      {"a register in it", fs::perms(0700), "DORVEX.Dat", "it holds DORVEX.Dat, one of the game's files"},
      {"a setting in it", fs::perms(0700), "dorvex.cfg", "it holds dorvex.cfg, one of the game's files"},
      {"group-writable", fs::perms(0770), "", "others may write it"},
      {"world-writable and sticky", fs::perms(01777), "", "others may write it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path here = MakeScratchDir("named_refused_replay");
    const fs::path game = here / "game";
    fs::create_directories(game);
    // The mode is set in a step of its own because the umask would take the write bits for others
    // away at creation.
    fs::permissions(game, c.mode);
    if (*c.file) WriteFile(game / c.file, "stale");
    const Outputs p = Replay(here, r.run.recording, {{"DORVEX_REPLAY_DIR", game.string()}});
    EXPECT_EQ(p.exitCode, 98) << p.err;
    EXPECT_NE(p.err.find("cannot hold a replay: " + std::string(c.says)), std::string::npos) << p.err;
    if (*c.file) {
      EXPECT_EQ(ReadFile(game / c.file), "stale");
    }
    // The count shows that a refused directory gets no new entry: the one stale file stays alone,
    // and an empty directory stays empty.
    EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), *c.file ? 1 : 0);
  }
}

TEST(Recording, ANamedReplayDirectoryIsLaidOutFromTheRecording) {
  const Recorded r = Record("named", {{"dorvex.cfg", Off}, {"dorvex.dat", TwoPlayers}}, Game);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  const fs::path here = MakeScratchDir("named_replay");
  const fs::path game = here / "game";
  // game is not there yet, so the replay has to create it, in contrast to the directories made
  // ready by the test before.
  const Outputs p = Replay(here, r.run.recording, {{"DORVEX_REPLAY_DIR", game.string()}});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_TRUE(p.trace == r.run.trace);
  EXPECT_TRUE(p.wav == r.run.wav);
  EXPECT_EQ(fs::status(game).permissions(), fs::perms::owner_all) << "made private to the player";
  EXPECT_EQ(ReadFile(game / "dorvex.dat"), ReadFile(r.dir / "dorvex.dat"));
  EXPECT_EQ(ReadFile(game / "dorvex.cfg"), Off);
  EXPECT_TRUE(fs::exists(here / "trace.txt")) << "outputs stay where they were named";
}

TEST(Recording, AReplayRefusesAnotherSeedOrCommandLine) {
  const Recorded r = Record("refuse", {{"dorvex.cfg", Off}}, "Space " + Game, {"v", "0"});
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  // A seed or command line may be given again with a replay as long as it equals the recorded one.
  // The last case does that and must play through, which shows that the refusals come from the
  // difference and not from the settings being present.
  struct Case { std::map<std::string, std::string> env; std::vector<std::string> args; int exit; const char* says; } cases[] = {
      {{{"DORVEX_SEED", "78"}}, {}, 98, "DORVEX_SEED=78 differs from the recording's seed 77"},
      {{}, {"v", "1"}, 98, "the command line \"v 1\" differs from the recording's \"v 0\""},
      {{}, {"e"}, 98, "differs from the recording's"},
      {{{"DORVEX_SEED", "77"}}, {"v", "0"}, 0, ""}};
  for (const Case& c : cases) {
    const fs::path dir = MakeScratchDir("refuse_replay");
    std::map<std::string, std::string> env = c.env;
    env["DORVEX_REPLAY_DIR"] = (dir / "game").string();
    const Outputs p = Replay(dir, r.run.recording, env, c.args);
    EXPECT_EQ(p.exitCode, c.exit) << c.says;
    EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    if (c.exit == 0) EXPECT_TRUE(p.trace == r.run.trace);
    else EXPECT_FALSE(fs::exists(dir / "game")) << "refused before anything was laid out";
  }
}

TEST(Recording, ARunEndedByItsKeyScriptReplaysToTheSameEnd) {
  // The keys stop in the middle of a game, without the ones that quit it, so the run ends with 99
  // when the script is used up.
  const Recorded r = Record("used_up", {{"dorvex.cfg", Off}}, "Space A n n Enter y x 1 6");
  ASSERT_EQ(r.run.exitCode, 99);
  // The end mark follows a stamp on its line, hence the space before it. It lets the replay stop
  // at the same moment, with the same status and the same message.
  ASSERT_NE(r.run.recording.find(" end:script\n"), std::string::npos) << r.run.recording;
  const fs::path dir = MakeScratchDir("used_up_replay");
  const Outputs p = Replay(dir, r.run.recording, {{"DORVEX_REPLAY_DIR", (dir / "game").string()}});
  EXPECT_EQ(p.exitCode, 99);
  EXPECT_NE(p.err.find("key script ended"), std::string::npos);
  EXPECT_TRUE(p.trace == r.run.trace);
  EXPECT_EQ(p.recording, r.run.recording);
}

TEST(Recording, ARunTimeErrorIsTheRecordedEnd) {
  // Ctrl-S in the name dialog closes the graphics: the next drawing ends the run.
  const Recorded r = Record("error", {{"dorvex.cfg", Off}}, "Space Ctrl-S A");
  ASSERT_EQ(r.run.exitCode, 1) << r.run.err;
  // The number in the mark is the exit status of the failed run, here 1, and the replay has to
  // fail in the same way by itself.
  EXPECT_NE(r.run.recording.find(" end:error:1\n"), std::string::npos) << r.run.recording;
  const fs::path dir = MakeScratchDir("error_replay");
  const Outputs p = Replay(dir, r.run.recording, {{"DORVEX_REPLAY_DIR", (dir / "game").string()}});
  EXPECT_EQ(p.exitCode, 1);
  EXPECT_TRUE(p.trace == r.run.trace);
}
}  // namespace

namespace {
// The other way round: a headless recording replayed in the window, at its pace.
TEST(Recording, AWindowReplaysAHeadlessRecordingAsRecorded) {
  // Sound is switched on here, unlike in the runs that use Off, so the comparison of the WAVs also
  // covers a game with its sound setting on.
  const Recorded r = Record("to_window", {{"dorvex.cfg", "sound=\r\non\r\n"}, {"dorvex.dat", TwoPlayers}}, Game);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  const fs::path dir = MakeScratchDir("to_window_replay");
  const Outputs w = Replay(dir, r.run.recording, {{"DORVEX_REPLAY_DIR", (dir / "game").string()}}, {}, HostKind::Window);
  EXPECT_EQ(w.exitCode, 0) << w.err;
  EXPECT_TRUE(w.trace == r.run.trace) << "the traces differ";
  EXPECT_TRUE(w.wav == r.run.wav) << "the WAVs differ";
  EXPECT_EQ(w.recording, r.run.recording);
  EXPECT_EQ(ReadFile(dir / "game" / "DORVEX.dat"), ReadFile(r.dir / "DORVEX.dat"));
}
}  // namespace

namespace {
// SIGINT in a headless run that sits in the menu for an emulated hour: the
// recording ends there, and its replay ends at the same microsecond; a window
// closed at that moment would end the replay the same way.
TEST(Recording, AnInterruptedRunReplaysToTheSameEnd) {
  // The run is started and awaited in separate steps, because the signal must reach it while it is
  // still playing.
  const fs::path dir = MakeScratchDir("interrupt", {{"dorvex.cfg", Off}});
  WriteFile(dir / "keys.txt", "Space A n n Enter y x wait:3600000 5\n");
  std::map<std::string, std::string> env = ::Recorded("keys.txt");
  env["DORVEX_SEED"] = "5";
  // StartDorvex does not clear old outputs as RunDorvexWith does. A stale rec.txt would satisfy
  // the loop below before the game had played a key.
  for (const char* f : {"trace.txt", "out.wav", "rec.txt"}) fs::remove(dir / f);
  const pid_t pid = StartDorvex(dir, HostKind::Headless, env);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The recording is read while the game is still writing it. Space, A, n, n, Enter, y and x make
  // 7 keys; once they are there, the long wait is what comes next. The deadline keeps a stuck run
  // from holding the test for ever.
  while (CountKeys(ReadFile(dir / "rec.txt")) < 7 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Gives the run time to get from the last key into the wait, so that the signal falls between
  // keys.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGINT);
  const Outputs run = ReadOutputs(dir, WaitDorvex(pid));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Had the emulated hour passed before the signal, the 5 would have been played and the recording
  // would carry another end.
  ASSERT_NE(run.recording.find(" end:SIGINT\n"), std::string::npos) << "ended before the signal came";
  EXPECT_EQ(CountKeys(run.recording), 7) << "the 5 never came";

  std::string closed = run.recording;
  // "end:SIGINT" is 10 characters long. The assertion above makes sure it is found; with npos,
  // replace would throw.
  closed.replace(closed.find("end:SIGINT"), 10, "end:close");
  for (const std::string& recording : {run.recording, closed}) {
    const fs::path again = MakeScratchDir("interrupt_replay");
    const Outputs p = Replay(again, recording, {{"DORVEX_REPLAY_DIR", (again / "game").string()}});
    EXPECT_EQ(p.exitCode, 0) << p.err;
    EXPECT_TRUE(p.trace == run.trace) << "the traces differ";
    EXPECT_TRUE(p.wav == run.wav) << "the WAVs differ";
    // Each replay must write back the end mark it was given, SIGINT or close, though the trace and
    // the WAV are the same for both.
    EXPECT_EQ(p.recording, recording);
  }
}
}  // namespace
