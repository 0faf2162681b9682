// The samples waiting for a sound device, between the host that queues them
// and the device that takes them at its own pace (in the window, on the
// audio thread: the caller holds the device's lock around every call). Rate
// control keeps the fill near its target; should the device stall or race
// beyond what that can follow, the queue never steps: running dry, the last
// 5 ms it had fade out, and the sound fades back in once the target is
// queued again; running over, it drops down to its target through a 5 ms
// crossfade, unless what comes is silence: that is left out, and what is
// queued (a click before it, say) plays whole once the device goes on. Each
// such correction is counted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SoundQueueCounts {
  uint64_t taken = 0;        // samples the device was given, silence included
  uint64_t dryRuns = 0;      // times the queue ran dry while sound played
  uint64_t silence = 0;      // samples of silence given meanwhile
  uint64_t overflows = 0;    // times it ran over
  uint64_t dropped = 0;      // samples dropped then
  uint64_t trimmed = 0;      // samples of silence left out instead, while over
};

class SoundQueue {
 public:
  // targetSamples: the fill to wait for after running dry; maxSamples: more
  // than this is cut back to the target.
  SoundQueue(size_t targetSamples, size_t maxSamples, int rate);

  // The host's side.
  void Push(const int16_t* samples, size_t n);
  size_t Size() const { return data_.size() - head_; }
  size_t Target() const { return target_; }
  // What is kept back from a device's take so as not to run dry: the fade's length.
  size_t Fade() const { return fade_; }
  // Empties the queue; the next samples start after the target's lead of
  // silence, as at the start of a sound. `late`: that many samples of the
  // sound are already due (rendered while a device opened), and the lead is
  // shorter by as much.
  void Restart(size_t late = 0);
  // No more is coming: what is queued plays out whole, and then silence.
  void Ending() { ending_ = true; }
  bool IsEnding() const { return ending_; }
  bool Empty() const { return Size() == 0; }
  // Nothing but silence is queued.
  bool AllZero() const;
  const SoundQueueCounts& Counts() const { return counts_; }

  // The device's side: n samples for it, always.
  void Take(int16_t* out, size_t n);

 private:
  void CutToTarget();
  void Compact();

  size_t target_, max_, fade_;
  std::vector<int16_t> data_;
  size_t head_ = 0;          // the next sample to play
  bool waiting_ = true;      // for the target fill, after a dry run
  bool fadeIn_ = false;      // the next samples taken fade in
  bool ending_ = false;
  bool dry_ = false;         // ran dry while sound played, not yet refilled
  size_t leadLeft_ = 0;      // of the silence Restart put before a sound, still queued
  size_t stretched_ = 0;     // samples of silence the lead grew by
  SoundQueueCounts counts_;
};
