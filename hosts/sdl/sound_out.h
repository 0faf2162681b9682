// Where the window's sound goes: a sound server's stream of our own, or the
// sound library's device. Both take their samples from the host's queue; a
// device with a thread of its own takes them there, under its lock, and a
// stream is fed by the host's thread at each Pump.
#pragma once
#include <cstdint>
#include <string>

#include "hosts/common/audio/sound_queue.h"

class SoundOut {
 public:
  virtual ~SoundOut() = default;
  // The name the end's report gives, and the samples it takes at a time.
  const std::string& Driver() const { return driver_; }
  int Block() const { return block_; }
  // Samples the output holds beyond the queue (the server's own buffer), for
  // the margin against a late host; 0 where the device's thread holds only a block.
  virtual size_t Buffered() const { return 0; }
  // The host's thread holds this around every use of the queue.
  virtual void Lock() {}
  virtual void Unlock() {}
  // Quiet: nothing is taken until Pause(false).
  virtual void Pause(bool paused) = 0;
  // On the host's thread, as often as it queues: the output takes what it
  // has room for. True when the queue's fill now tells the device's pace: a
  // device's thread takes on its own, a stream of ours is measured just after
  // it has been written (between writes the queue only grows).
  virtual bool Pump(SoundQueue&) { return true; }
  // The fill the rate control keeps at the queue's target: the queue's, or,
  // for a stream, the queue's with what the server holds beyond its usual.
  virtual double Fill(const SoundQueue& queue) const { return double(queue.Size()); }
  // What was taken has been played, as far as the output can tell; asked
  // again and again at the end, after Pump has taken everything.
  virtual bool PlayedOut(uint64_t takenSinceEnding, uint64_t microsSinceEmpty) = 0;
  // A line of the output's own figures for the end's report; may be empty.
  virtual std::string Figures() { return {}; }

 protected:
  std::string driver_;
  int block_ = 0;
};
