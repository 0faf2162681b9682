// The sound the emulated PC makes: the speaker's square wave and the music,
// rendered in emulated time. Both hosts use it: the SDL host pulls it for the
// audio device, the headless host renders the whole run into a WAV at the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct MusicEvent {
  enum Kind { Start, Volumes, Stop } kind;
  uint64_t micros;
  uint8_t volumes[4];
};
const std::vector<MusicEvent>& MusicEvents();
bool MusicPlaying();           // started and not stopped since
const char* MusicFilePath();  // resolved path of the module given to MusicStart ("" if none)
int MusicSampleRate();        // the output rate MusicStart asked the player for

// Renders mono 16-bit samples of emulated time, sequentially from 0.
class AudioRenderer {
 public:
  explicit AudioRenderer(int sampleRate);
  ~AudioRenderer();
  // Appends the samples from the current position up to emulated time endMicros.
  void RenderUntil(uint64_t endMicros, std::vector<int16_t>& out);
  uint64_t PositionMicros() const;
 private:
  struct Impl;
  Impl* impl_;
};
