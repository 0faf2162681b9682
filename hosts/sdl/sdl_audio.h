// The audio device. The main thread renders the emulated PC's sound as the
// emulated clock moves on and queues it; the device's callback only takes
// queued samples. So the audio thread never reads the speaker and music
// timelines, and a volume change reaches it as samples already mixed.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/renderer.h"

class SdlAudio {
 public:
  static constexpr int Rate = 44100;

  // Opens the system's device (or the driver SDL_AUDIODRIVER names) on a
  // thread of its own: probing for sound hardware that is not there can take
  // longer than the first frame may. Without one the run is silent.
  void Open();
  void Close();
  // Renders and queues the sound up to emulated time nowMicros. While
  // neither the speaker nor the music is heard the device is paused and
  // nothing is queued; it plays again from the exact sample of the next sound.
  void Produce(uint64_t nowMicros);
  // The device is open, or known to be missing.
  bool Ready() const { return opened_; }
  // Nothing needs feeding in real time: no device, or a paused one.
  bool Silent() const { return opened_ && (!device_ || paused_); }
  // Every rendered sample, from the run's start, also goes here (DORVEX_WAV),
  // with or without a device; Finish renders up to the end and closes.
  std::function<void(const int16_t*, size_t)> tee;
  void Finish(uint64_t endMicros);
  // How far the queue is from its lead, in microseconds (positive: more
  // queued); 0 without a device that plays in real time. A sound card's clock
  // is not the system's; the host leans on this to stay in step with it.
  int64_t QueueErrorMicros();

 private:
  static void Callback(void* self, Uint8* stream, int len);
  bool OpenDevice();
  void OpenAnyDevice();
  void Resume();

  std::thread opener_;
  std::atomic<bool> opened_{false};  // device_ is set (0 when no device could be had)
  bool caughtUp_ = false;            // the renderer has skipped the time before the device
  bool realDevice_ = false;          // not the dummy driver, whose clock is approximate
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = false;              // quiet: the device rests
  // Made by Open, not with the host: a renderer reads the sound's logs from its
  // birth, and one that never renders (the window host's, in a headless run)
  // would make a bounded log keep every event.
  std::unique_ptr<AudioRenderer> renderer_;
  std::vector<int16_t> rendered_;
  // Shared with the callback, under the device lock.
  std::deque<int16_t> queue_;
  bool starved_ = true;  // ran dry: lead the next samples with the latency again
};
