// The sound the emulated PC makes: the speaker and the music, rendered in
// emulated time from their event logs. Every host uses it: the window and web
// hosts render as their clocks move on and queue the samples for the device,
// the headless host streams them into DORVEX_WAV.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/music.h"

// Hosts call this once at their start: from then on the speaker and music logs
// keep only what a live renderer has not consumed (nothing while none exists).
// Unbounded (the default, for tests) they keep the whole run.
void SetSoundEventLogsBounded(bool bounded);

class SoundMixer;

// Renders mono 16-bit samples of emulated time, sequentially from sample 0,
// reading the speaker and music logs.
class AudioRenderer {
 public:
  explicit AudioRenderer(int sampleRate);
  ~AudioRenderer();
  AudioRenderer(const AudioRenderer&) = delete;
  AudioRenderer& operator=(const AudioRenderer&) = delete;

  // Appends the samples from the current position up to emulated time endMicros.
  void RenderUntil(uint64_t endMicros, std::vector<int16_t>& out);
  // The end of the sound: 5 ms more of it, falling to an exact zero, so that
  // a stream never stops on a step. Render nothing after it.
  void RenderEnding(std::vector<int16_t>& out);
  // The listener's loudness of the music and of the speaker, 0 to 1, moving
  // over 5 ms from the current position (1 and 1: the game's own mix).
  void SetLevels(double music, double speaker);
  uint64_t PositionMicros() const;
  uint64_t PositionSample() const;
  // True when, from PositionSample() on, the output stays exact zeros for as
  // long as no new event is logged: the speaker off with its filter tails
  // played out, the music stopped or every channel at 0 with its ramp done
  // (the song still keeps its position, so go on calling RenderUntil).
  bool Quiet() const;
  // Emulated time of the first logged event not yet rendered that can make
  // sound (a Sound with a frequency, MusicStart, a MusicSetVolumes above 0),
  // or UINT64_MAX.
  uint64_t NextSoundMicros() const;

 private:
  SoundMixer* mixer_;
  size_t nextSpeaker_, nextMusic_;
};
