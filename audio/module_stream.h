// The four channels of a module, each on its own, at the player's own rate,
// from the song's first position; at the end of the song it starts again from
// the first position without a pause.
#pragma once
#include <xmp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

 private:
  void Solo(int ch);
  void PlayFrame();

  // One libxmp context per channel (the other three muted).
  std::array<xmp_context, Channels> ctx_{};
  std::array<std::vector<int16_t>, Channels> frames_;
  int frameLength_ = 0;
  int pos_ = 0;
};
