// The music as the renderer mixes it: the module's four channels at the
// player's rate, each brought to the output rate, then weighted by its volume
// / 256. A volume change moves linearly over 5 ms from the sample at
// which it is made, so it never clicks; a change at the very sample at which
// the music starts is there at once (nothing was heard before it).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/module_stream.h"
#include "audio/resampler.h"

class MusicVoice {
 public:
  // 5 ms: 220 samples at 44.1 kHz, 240 at 48 kHz.
  static int RampSamples(int outputRate) { return outputRate / 200 > 0 ? outputRate / 200 : 1; }

  explicit MusicVoice(int outputRate);
  ~MusicVoice();
  void Start(const char* path, int moduleRate);
  void Stop();
  void SetVolumes(const uint8_t volumes[4]);
  double Next();
  // The next n samples, as n calls of Next() give them.
  void Render(double* out, size_t n);
  // While Quiet(): n samples of silence at once, the song going on at its pace
  // (the game's own song unplayed until it is heard again, module_passes.h).
  void SkipQuiet(uint64_t n);
  bool Playing() const { return stream_ != nullptr; }
  // Stopped, or every channel at 0 with its ramp done: Next() gives exact zeros.
  bool Quiet() const;

 private:
  struct Channel {
    double gain = 0, target = 0, step = 0;
    int rampLeft = 0;
  };
  void SteadyWeights();
  void SkipSilenced(uint64_t n);
  void CatchUp();

  int rate_;
  int rampSamples_;
  bool ramping_ = false;  // some channel's volume is on the move
  std::unique_ptr<ModuleStream> stream_;
  std::optional<Resampler> resampler_;
  std::array<Channel, 4> channels_;
  uint64_t played_ = 0;  // samples since the start
  // Input frames the resampler moved past while the song was silenced that
  // the stream has not yet given (a stream that Seeks only).
  uint64_t unread_ = 0;
};
