// The four channels of a module, each on its own, at the player's own rate,
// from the song's first position; at the end of the song it starts again from
// the first position without a pause.
//
// A known module (module_passes.h) can also be moved on without playing it:
// Forward finds the place again from the start of an order.
#pragma once
#include <xmp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/module_passes.h"
#include "audio/resampler.h"

class ModuleStream {
 public:
  static constexpr int Channels = 4;
  ~ModuleStream();
  bool Open(const char* path, int rate);
  // The module's bytes as they are, for a fuzz target's look at what libxmp
  // does with modules Open refuses.
  bool OpenUnchecked(const std::string& module, int rate);
  // The next sample of each channel.
  Frame Next() {
    if (pos_ >= frameLength_) PlayFrame();
    Frame f;
    for (int ch = 0; ch < Channels; ++ch) f[size_t(ch)] = frames_[size_t(ch)][size_t(pos_)];
    ++pos_;
    return f;
  }
  // The stream as n calls of Next would leave it.
  void Forward(uint64_t n);
  // Whether Forward finds its place without playing what it passes.
  bool Seeks() const { return pass_ != nullptr; }
  // Frames libxmp has played so far, for the tests' look at what Forward costs.
  uint64_t FramesPlayed() const { return framesPlayed_; }

 private:
  void Solo(int ch);
  void PlayFrame();
  void PlayThrough(uint64_t n);
  void Seek(uint64_t n);

  // One libxmp context per channel (the other three muted).
  std::array<xmp_context, Channels> ctx_{};
  std::array<std::vector<int16_t>, Channels> frames_;
  int frameLength_ = 0;
  int pos_ = 0;
  const ModulePass* pass_ = nullptr;  // known to repeat exactly
  int frame_ = -1;                    // the frame in frames_, counted from the pass's start
  uint64_t framesPlayed_ = 0;
};
