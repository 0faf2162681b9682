// The audio device. The main thread renders the emulated PC's sound as the
// emulated clock moves on and queues it; the device's callback only takes
// queued samples. So the audio thread never reads the speaker and music
// timelines, and a volume change reaches it as samples already mixed.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio.h"

class SdlAudio {
 public:
  static constexpr int Rate = 44100;

  // The system's device, else SDL's dummy driver; without either, silence.
  // Returns what it opened, for the log line.
  std::string Open();
  void Close();
  // Renders and queues the sound up to emulated time nowMicros.
  void Produce(uint64_t nowMicros);

 private:
  static void Callback(void* self, Uint8* stream, int len);
  bool OpenDevice();

  SDL_AudioDeviceID device_ = 0;
  AudioRenderer renderer_{Rate};
  std::vector<int16_t> rendered_;
  // Shared with the callback, under the device lock.
  std::deque<int16_t> queue_;
  bool starved_ = true;  // ran dry: lead the next samples with the latency again
};
