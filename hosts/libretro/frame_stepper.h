// The game's own loops run on a thread of their own, and only ever one of the
// two threads runs: the frontend's retro_run hands the game a turn, the game
// runs until the frame it was given is over and hands the turn back. Neither
// spins: the one without the turn sleeps on a condition variable, so the game
// sees the machine exactly as a single thread would.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class FrameStepper {
 public:
  // `body` runs on the game thread from the first Step until it returns.
  explicit FrameStepper(std::function<void()> body);
  ~FrameStepper();  // the body must have returned (Finished) by then
  FrameStepper(const FrameStepper&) = delete;
  FrameStepper& operator=(const FrameStepper&) = delete;

  // Frontend side: gives the game a turn and sleeps until it hands it back
  // (Yield) or its body returns.
  void Step();
  bool Finished() const;

  // Game side: hands the turn back and sleeps until the next Step.
  void Yield();

 private:
  void Run();

  std::function<void()> body_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool gameTurn_ = false;
  bool finished_ = false;
  std::thread thread_;
};
