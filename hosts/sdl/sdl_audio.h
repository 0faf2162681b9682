// The audio device. The main thread renders the emulated PC's sound as the
// emulated clock moves on and queues it; the device's callback only takes
// queued samples. So the audio thread never reads the speaker and music
// timelines, and a volume change reaches it as samples already mixed.
//
// The device's clock is not the system's: rate control resamples the sound
// by a ratio near 1 and tells the host how far to lean the emulated clock,
// so the queue stays near its target without a gap or a cut.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/renderer.h"
#include "hosts/common/audio/drift_resampler.h"
#include "hosts/common/audio/rate_control.h"
#include "hosts/common/audio/sound_queue.h"
#include "hosts/common/audio/volume_setting.h"

class SdlAudio {
 public:
  static constexpr int Rate = 44100;

  SdlAudio();
  // Opens the system's device (or the driver SDL_AUDIODRIVER names) on a
  // thread of its own: probing for sound hardware that is not there can take
  // longer than the first frame may. Without one the run is silent. The
  // listener's levels apply from the start.
  void Open(Volume volume = {});
  void Close();
  // Renders and queues the sound up to emulated time nowMicros; hostMicros
  // is the host's real time, for the rate control. While neither the speaker
  // nor the music is heard the device is paused and nothing is queued; it
  // plays again from the exact sample of the next sound.
  void Produce(uint64_t nowMicros, uint64_t hostMicros);
  // The device is open, or known to be missing.
  bool Ready() const { return opened_; }
  // Nothing needs feeding in real time: no device, or a paused one.
  bool Silent() const { return opened_ && (!device_ || paused_); }
  // Every rendered sample, from the run's start, also goes here (DORVEX_WAV),
  // with or without a device.
  std::function<void(const int16_t*, size_t)> tee;
  // The end: renders up to endMicros and 5 ms more falling to zero, lets
  // what is queued play out (a quarter second at most) and closes.
  void Finish(uint64_t endMicros);
  // How much faster than real time the emulated clock should run to keep
  // pace with the device (RateControl::ClockLean); 0 without a device that
  // plays in real time.
  double ClockLean() const;
  // One line of what the device did: its pace, the ratio's range, and every
  // correction of the queue (DORVEX_DEBUG prints it at the end).
  std::string Report() const;

 private:
  static void Callback(void* self, Uint8* stream, int len);
  bool OpenDevice();
  void OpenAnyDevice();
  void Resume(uint64_t hostMicros);
  void Queue(const std::vector<int16_t>& samples, uint64_t hostMicros);
  void PlayOut();

  std::thread opener_;
  std::atomic<bool> opened_{false};  // device_ is set (0 when no device could be had)
  bool caughtUp_ = false;            // the renderer has skipped the time before the device
  bool realDevice_ = false;          // not the dummy driver, whose clock is approximate
  std::string driver_;
  int block_ = 0;                    // samples the device takes at a time
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = false;              // quiet: the device rests
  // Made by Open, not with the host: a renderer reads the sound's logs from its
  // birth, and one that never renders (the window host's, in a headless run)
  // would make a bounded log keep every event.
  std::unique_ptr<AudioRenderer> renderer_;
  std::vector<int16_t> rendered_, resampled_;
  std::unique_ptr<RateControl> rate_;
  DriftResampler drift_;
  double lowestRatio_ = 1, highestRatio_ = 1, widestLean_ = 0;
  uint64_t playOutMicros_ = 0;       // how long the end took to play out
  uint64_t traceEvery_ = 0, nextTrace_ = 0;
  uint64_t lastFeed_ = 0, longestFeedGap_ = 0;  // host time of the last queueing, and the longest wait between two
  // Shared with the callback, under the device lock (made once the block is known).
  std::unique_ptr<SoundQueue> queue_;
};
