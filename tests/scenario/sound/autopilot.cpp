/*
 * Turns a plan of fixed keys and play-until steps into a plain key script by playing the game
 * once. PlanKeys forks a child that runs the program with an Autopilot as its host. When the game
 * wants a key, the host takes the next one from the plan or searches the floor, read from the
 * game's global state, for a way to the answer. The keys are written out at Shutdown, and the
 * parent reads them after the child has ended.
 */
#include "autopilot.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <sstream>
#include <stdexcept>

#include "game/core/state.h"
#include "replay/key_script.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/params.h"
#include "pc/program.h"
#include "pc/random.h"
#include "support/program_end.h"

namespace {
// The eight moves of the digit keys.
struct Move { char key; int dx, dy; };
const Move Moves[8] = {{'1', -1, 1}, {'2', 0, 1},  {'3', 1, 1},  {'4', -1, 0},
                       {'6', 1, 0},  {'7', -1, -1}, {'8', 0, -1}, {'9', 1, -1}};

// First key of a shortest path over tiles that are not holes; 0 if none.
char StepTowardsAnswer() {
  const int n = BoardSize;
  // Tiles count from 1, the search from 0. With n = 4, a player at x 1, y 2 is at 9 and AnswerTile
  // 7 is 6, one step away by key 9.
  const int from = PlayerY * n + PlayerX, to = AnswerTile - 1;
  std::vector<char> firstKey(size_t(n * n), 0);
  std::vector<bool> seen(size_t(n * n), false);
  std::deque<int> queue{from};
  seen[size_t(from)] = true;
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    // A player already on the answer gets 0 as well, so NextToken tests for that case first.
    if (at == to) return firstKey[size_t(at)];
    for (const Move& m : Moves) {
      const int x = at % n + m.dx, y = at / n + m.dy;
      // Without the column check, a step left from index 4 on a floor of 4 would land on 3, the
      // far end of the row above.
      if (x < 0 || y < 0 || x >= n || y >= n) continue;
      const int next = y * n + x;
      if (seen[size_t(next)] || TileLayers[next + 1] < 1) continue;
      seen[size_t(next)] = true;
      firstKey[size_t(next)] = at == from ? m.key : firstKey[size_t(at)];
      queue.push_back(next);
    }
  }
  return 0;
}

class Autopilot : public Host {
 public:
  Autopilot(std::vector<PlanStep> plan, std::string outPath)
      : plan_(std::move(plan)), outPath_(std::move(outPath)) {}

  // Only the third empty poll in a row brings a key; finding or reading one starts the count
  // again. A blocking wait is served at once.
  void KeyboardFoundEmpty() override {
    if (++emptyStreak_ >= 3) Deliver();
  }
  void KeyboardFoundKey() override { emptyStreak_ = 0; }
  void KeyRead() override { emptyStreak_ = 0; }
  void WaitForKey() override { Deliver(); }
  void Shutdown(int) override { Save(); }

 private:
  void Deliver() {
    emptyStreak_ = 0;
    const std::string token = NextToken();
    if (token.empty()) {
      std::fprintf(stderr, "key script ended\n");
      Halt(99);
    }
    ScriptKey key;
    if (!ParseKeyToken(token, key)) throw std::invalid_argument("bad plan token " + token);
    typed_.push_back(token);
    if (typed_.size() > 20000) Halt(96);  // a plan that never ends
    PushKeystroke(key.ch, key.scan);
  }

  std::string NextToken() {
    for (; next_ < plan_.size(); ++next_) {
      const PlanStep& step = plan_[next_];
      if (!step.key.empty()) return plan_[next_++].key;
      // An unfinished step leaves next_ where it is, so its condition is asked again before the
      // next move.
      if (step.done()) continue;
      if (CurrentTile == AnswerTile) return "x";  // ends the reaction, or the level end
      if (char key = StepTowardsAnswer()) return std::string(1, key);
      std::fprintf(stderr, "the answer tile %d cannot be reached from tile %d\n", AnswerTile,
                   CurrentTile);
      Halt(97);
    }
    return "";
  }

  void Save() {
    std::FILE* f = std::fopen(outPath_.c_str(), "w");
    if (!f) return;
    for (const std::string& t : typed_) std::fprintf(f, "%s\n", t.c_str());
    std::fclose(f);
  }

  std::vector<PlanStep> plan_;
  size_t next_ = 0;
  std::string outPath_;
  std::vector<std::string> typed_;
  int emptyStreak_ = 0;
};
}  // namespace

std::vector<PlanStep> Keys(const std::string& tokens) {
  std::vector<PlanStep> steps;
  std::istringstream in(tokens);
  std::string t;
  while (in >> t) steps.push_back(Key(t));
  return steps;
}

std::string PlanKeys(const fs::path& dir, const std::vector<PlanStep>& plan, uint32_t seed,
                     const std::vector<std::string>& args) {
  const fs::path out = dir / "planned.keys";
  fs::remove(out);
  // Text still buffered at the fork would be held by both processes and could be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    // The path in out is opened after this change of directory, so dir must be absolute.
    if (chdir(dir.c_str()) != 0) _exit(95);
    std::freopen("plan_out.txt", "w", stdout);
    std::freopen("plan_err.txt", "w", stderr);
    std::vector<std::string> argStore{"dorvex"};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken once argStore is complete, since growing it could move the strings.
    for (std::string& a : argStore) argv.push_back(a.data());
    SetCommandLine(int(argv.size()), argv.data());
    SetSeedOverride(seed);
    static Autopilot* pilot = new Autopilot(plan, out.string());
    SetHost(pilot);
    EXITS_AS_PROGRAM({
      RunProgram();
      Halt(0);
    });
  }
  int status = 0;
  waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Code 99 means the plan ran out of keys, which still leaves a full script; other nonzero codes
  // are errors.
  if (code != 0 && code != 99)
    throw std::runtime_error("planning ended with " + std::to_string(code) + ": " +
                             ReadFile(dir / "plan_err.txt"));
  return ReadFile(out);
}
