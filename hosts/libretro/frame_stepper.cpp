/*
 * Passes a single turn between two threads through gameTurn_, guarded by one mutex and signalled
 * on one condition variable.
 */
#include "hosts/libretro/frame_stepper.h"

FrameStepper::FrameStepper(std::function<void()> body) : body_(std::move(body)), thread_([this] { Run(); }) {}

FrameStepper::~FrameStepper() {
  if (thread_.joinable()) thread_.join();
}

void FrameStepper::Run() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return gameTurn_; });
  }
  // Runs without the lock, since Yield takes it from inside the body.
  body_();
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  // Giving the turn back releases the Step still waiting; later Steps return at once.
  gameTurn_ = false;
  changed_.notify_all();
}

void FrameStepper::Step() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (finished_) return;
  gameTurn_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !gameTurn_; });
}

bool FrameStepper::Finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

void FrameStepper::Yield() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Wakes the frontend's Step, then waits for the next one to set the flag again.
  gameTurn_ = false;
  changed_.notify_all();
  changed_.wait(lock, [this] { return gameTurn_; });
}
