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

 private:
  int rate_;
  uint64_t sample_ = 0;
  SpeakerVoice speaker_;
  MusicVoice music_;
};
