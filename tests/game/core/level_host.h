// A host that plays: when the program has found the keyboard empty three times
// in a row, it types the next move on a way to the answer tile, or a space when
// the figure already stands on it (the reaction and the level end wait for a
// key). It also notes every long pause with the picture then in the picture
// window, which the tests fill with pictures of one colour each.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/script_host.h"
#include "game/core/state.h"
#include "game/graphics/pictures.h"
#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/screen.h"

// The colour of the centre of the picture window, which is the number of the
// picture shown there.
inline int PictureShown() { return ScreenPixels()[70 * ScreenWidth + 570]; }

// Picture n of the bank is a 120 x 120 block of colour n.
inline void MakeOneColourPictures() {
  for (int n = 1; n <= 11; ++n) {
    SetFillStyle(SolidFill, n);
    Bar(0, 0, 119, 119);
    PictureBank[n].assign(ImageSize(0, 0, 119, 119), 0);
    GetImage(0, 0, 119, 119, PictureBank[n]);
  }
}

struct Pause {
  int board, score, question, picture, ms;
};

// The floor can wall the figure in, and then only Esc is left: the tests'
// seeds are ones with which the walk is never walled in.
struct StuckFigure : std::runtime_error {
  explicit StuckFigure(const std::string& floor)
      : std::runtime_error("no way left to the answer tile " + std::to_string(AnswerTile) +
                           " on question " + std::to_string(QuestionNumber) + ", layers:\n" +
                           floor) {}
};

class LevelHost : public Host {
 public:
  LevelHost() {
    ClearKeyboard();
    last_ = EmulatedMicros();
    SetHost(this);
  }
  ~LevelHost() override { SetHost(nullptr); }

  // Checked whenever a move is due: true types Esc and then "y".
  std::function<bool()> leaveWhen;
  // Called when the space that ends a reaction or a level end is typed.
  std::function<void()> beforeSpace;
  std::vector<Pause> pauses;  // every Delay of 150 ms or more
  int moves = 0;
  bool left = false;

  void KeyboardFoundEmpty() override {
    if (++streak_ < 3) return;
    streak_ = 0;
    if (!queued_.empty()) {
      PushKeystroke(queued_.front().ch, queued_.front().scan);
      queued_.pop_front();
      return;
    }
    if (left) throw ScriptEnded();  // after leaving, nothing more may wait for a key
    if (CurrentTile != AnswerTile) {
      if (leaveWhen && leaveWhen()) {
        left = true;
        PushKeystroke(27, 1);
        queued_.push_back({'y', 21});
        return;
      }
      ScriptKey k = NextMove();
      PushKeystroke(k.ch, k.scan);
      ++moves;
      return;
    }
    if (beforeSpace) beforeSpace();
    PushKeystroke(' ', 57);
  }
  void KeyboardFoundKey() override { streak_ = 0; }
  void KeyRead() override { streak_ = 0; }
  void WaitForKey() override { throw ScriptEnded(); }
  void ClockAdvanced(uint64_t now) override {
    const uint64_t delta = now - last_;
    last_ = now;
    if (delta >= 150000)
      pauses.push_back({BoardSize, GameScore, QuestionNumber, PictureShown(), int(delta / 1000)});
  }

 private:
  // The first step of the cheapest way to the answer tile over tiles that
  // are not holes.
  ScriptKey NextMove() const {
    const int n = BoardSize;
    const int from = PlayerY * n + PlayerX + 1;
    cost_.assign(n * n + 1, -1);
    answersInReach_ = AnswersInReach(std::vector<int>(TileLayers, TileLayers + n * n + 1), from, n);
    std::vector<int> cost(n * n + 1, 1 << 30), firstStep(n * n + 1, -1);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    cost[from] = 0;
    open.push({0, from});
    while (!open.empty()) {
      auto [c, t] = open.top();
      open.pop();
      if (c != cost[t]) continue;
      if (t == AnswerTile) break;
      const int x = (t - 1) % n, y = (t - 1) / n;
      for (int m = 0; m < 8; ++m) {
        const int nx = x + Steps[m].dx, ny = y + Steps[m].dy;
        if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
        const int u = ny * n + nx + 1;
        if (TileLayers[u] < 1) continue;
        const int next = c + StepCost(u, n);
        if (next < cost[u]) {
          cost[u] = next;
          firstStep[u] = t == from ? m : firstStep[t];
          open.push({next, u});
        }
      }
    }
    if (firstStep[AnswerTile] < 0) {
      std::string floor;
      for (int t = 1; t <= n * n; ++t) floor += std::to_string(TileLayers[t]) + (t % n ? " " : "\n");
      throw StuckFigure(floor);
    }
    return Steps[firstStep[AnswerTile]].key;
  }

  // A step costs by what it takes from the rest of the level: the tiles that
  // could still be answers (3 layers or more) and stay within reach of the
  // figure. Thinning cuts them down, and holes cut parts of the floor off.
  int StepCost(int t, int n) const {
    if (cost_[t] >= 0) return cost_[t];
    std::vector<int> layers(TileLayers, TileLayers + n * n + 1);
    if (t > 1)
      for (int u = t; u <= n * n; u += t)
        if (layers[u] > 0) --layers[u];
    return cost_[t] = 1 + 10 * (answersInReach_ - AnswersInReach(layers, t, n));
  }

  static int AnswersInReach(const std::vector<int>& layers, int from, int n) {
    std::vector<bool> seen(n * n + 1, false);
    std::vector<int> todo = {from};
    seen[from] = true;
    int answers = 0;
    while (!todo.empty()) {
      const int t = todo.back();
      todo.pop_back();
      answers += layers[t] >= 3;
      const int x = (t - 1) % n, y = (t - 1) / n;
      for (const Step& s : Steps) {
        const int nx = x + s.dx, ny = y + s.dy;
        if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
        const int u = ny * n + nx + 1;
        if (!seen[u] && layers[u] >= 1) {
          seen[u] = true;
          todo.push_back(u);
        }
      }
    }
    return answers;
  }

  struct Step {
    int dx, dy;
    ScriptKey key;
  };
  // Arrows for the straight moves (character 0 and the scan code), digits for the diagonals.
  static constexpr Step Steps[8] = {
      {-1, 1, {'1', 79}}, {0, 1, {0, 80}},    {1, 1, {'3', 81}},  {-1, 0, {0, 75}},
      {1, 0, {0, 77}},    {-1, -1, {'7', 71}}, {0, -1, {0, 72}}, {1, -1, {'9', 73}},
  };

  int streak_ = 0;
  uint64_t last_ = 0;
  mutable std::vector<int> cost_;
  mutable int answersInReach_ = 0;
  std::deque<ScriptKey> queued_;
};
