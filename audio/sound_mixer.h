// The emulated PC's sound at the output rate: the speaker and the music mixed
// into 16-bit samples, rendered in order from sample 0. Events are given at the
// position reached, so the caller interleaves rendering and events in time
// order (AudioRenderer does so from the speaker and music logs).
#pragma once
#include <cstdint>
#include <vector>

#include "audio/music_voice.h"
#include "audio/speaker_voice.h"

class SoundMixer {
 public:
  explicit SoundMixer(int sampleRate);
  int Rate() const { return rate_; }
  // The sample rendered next.
  uint64_t Position() const { return sample_; }
  // The first sample at or after emulated time micros.
  uint64_t SampleAt(uint64_t micros) const { return (micros * uint64_t(rate_) + 999999) / 1000000; }
  // Appends the samples from Position() up to (without) sample end.
  void RenderTo(uint64_t end, std::vector<int16_t>& out);

  // Events at emulated time micros, whose sample must be Position(): the
  // speaker's at its exact moment within the sample, the music's at the sample.
  void Speaker(uint64_t micros, uint16_t hz);
  void MusicStart(const char* path, int moduleRate);
  void MusicVolumes(const uint8_t volumes[4]);
  void MusicStop();
  bool MusicPlaying() const { return music_.Playing(); }

  // From Position() on, exact zeros until the next event.
  bool Quiet() const { return speaker_.Quiet() && music_.Quiet(); }

  // The listener's own loudness of the music and of the speaker, 0 to 1
  // (1, the start, leaves the mix as the game made it). A change moves over
  // 5 ms from Position() on.
  void SetLevels(double music, double speaker);

 private:
  struct Level {
    double gain = 1, target = 1, step = 0;
    int left = 0;
    double Next() {
      if (left > 0 && --left == 0) gain = target;
      else if (left > 0) gain += step;
      return gain;
    }
    void Skip(uint64_t n) {
      if (left > 0 && uint64_t(left) <= n) left = 0, gain = target;
      else if (left > 0) left -= int(n), gain += step * double(n);
    }
    void Set(double to, int ramp) {
      target = to;
      step = (to - gain) / ramp;
      left = ramp;
    }
  };

  int rate_;
  Level musicLevel_, speakerLevel_;
  bool levelled_ = false;  // some level is not 1: the sum is weighted
  uint64_t sample_ = 0;
  std::vector<double> musicSamples_;  // the music of the piece being rendered
  SpeakerVoice speaker_;
  MusicVoice music_;
};
