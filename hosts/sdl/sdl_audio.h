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
#include <vector>

#include "audio/renderer.h"
#include "hosts/common/audio/drift_resampler.h"
#include "hosts/common/audio/rate_control.h"
#include "hosts/common/audio/sound_queue.h"
#include "hosts/common/audio/volume_setting.h"
#include "hosts/sdl/sound_out.h"

class SdlAudio {
 public:
  static constexpr int Rate = 44100;

  SdlAudio();
  ~SdlAudio();
  // Opens the user's sound server's stream, or else the system's device (or
  // the driver SDL_AUDIODRIVER names), on a thread of its own: probing for
  // sound hardware that is not there can take longer than the first frame
  // may. Without one the run is silent. The listener's levels apply from the start.
  void Open(Volume volume = {});
  void Close();
  // Renders and queues the sound up to emulated time nowMicros; hostMicros
  // is the host's real time, for the rate control. While neither the speaker
  // nor the music is heard the device is paused and nothing is queued; quiet
  // for five seconds it is closed, so that neither the sound library's thread
  // nor a sound server feeds it silence. It plays again from the exact
  // sample of the next sound.
  void Produce(uint64_t nowMicros, uint64_t hostMicros);
  // The device is open, or known to be missing.
  bool Ready() const { return ready_ || link_->done; }
  // Nothing needs feeding in real time: no device, or one at rest.
  bool Silent() const {
    if (!ready_) return link_->done && !link_->out;
    return (!device_ || paused_) && !reopening_;
  }
  // The device is closed for a rest (Silent too).
  bool Resting() const { return resting_; }
  // How long the device stays open while quiet. Not shorter by default: a
  // sound server may take the better part of a second to start a new
  // stream, and the first sound after a rest loses what the queue cannot hold.
  void RestAfterMicros(uint64_t micros) { restMicros_ = micros; }
  // Every rendered sample, from the run's start, also goes here (DORVEX_WAV),
  // with or without a device.
  std::function<void(const int16_t*, size_t)> tee;
  // The end: renders up to endMicros and 5 ms more falling to zero, lets
  // what is queued play out (a quarter second at most) and closes.
  void Finish(uint64_t endMicros);
  // An open never returned (a device that blocks): the sound library must
  // not be shut down under it at the end.
  bool Stuck() const { return stuck_; }
  // How much faster than real time the emulated clock should run to keep
  // pace with the device (RateControl::ClockLean); 0 without a device that
  // plays in real time.
  double ClockLean() const;
  // One line of what the device did: its pace, the ratio's range, and every
  // correction of the queue (DORVEX_DEBUG prints it at the end).
  std::string Report() const;

 private:
  // What the opener thread, the device's callback and the host share. It
  // lives as long as the last of them, so an open that returns after the
  // end touches nothing that is gone.
  struct Link {
    std::atomic<bool> done{false};       // the open returned; what follows is set
    std::atomic<bool> abandoned{false};  // the end did not wait for it
    std::unique_ptr<SoundOut> out;       // the open device, or null
    bool server = false;                 // a stream of our own to the sound server, chosen by the first open
    int block = 0;                       // what the first device took at a time
    // The device's queue, made by the first open; under the device lock.
    std::unique_ptr<SoundQueue> queue;
    SoundQueue* current = nullptr;       // the same, for the device's thread
  };
  static void OpenOn(const std::shared_ptr<Link>& link);
  void StartOpener();
  bool WaitForOpener(uint64_t micros);
  void Adopt();
  void Abandon();
  bool Drained();
  void Rest();
  void WhileResting(bool quiet, uint64_t hostMicros);
  void Reopened(uint64_t hostMicros);
  void FinishReopening();
  void Resume(uint64_t hostMicros, size_t late = 0);
  void Queue(const std::vector<int16_t>& samples, uint64_t hostMicros);
  void PlayOut();

  std::shared_ptr<Link> link_ = std::make_shared<Link>();
  bool ready_ = false;               // the first open returned
  bool caughtUp_ = false;            // the renderer has skipped the time before the device
  bool realDevice_ = false;          // not the dummy driver, whose clock is approximate
  bool mayRest_ = false;             // the device may be closed while quiet and opened again
  std::string driver_;
  int block_ = 0;                    // samples the device takes at a time
  SoundOut* device_ = nullptr;       // link_->out while it plays
  bool paused_ = false;              // quiet: the device rests
  bool resting_ = false;             // quiet for long: the device is closed
  bool reopening_ = false;           // a sound came: the device opens again
  bool opening_ = false;             // the opener for it runs
  bool stuck_ = false;
  uint64_t pausedAt_ = 0;            // host time the device paused
  uint64_t restMicros_ = 5000000;    // quiet this long, the device is closed
  // Made by Open, not with the host: a renderer reads the sound's logs from its
  // birth, and one that never renders (the window host's, in a headless run)
  // would make a bounded log keep every event.
  std::unique_ptr<AudioRenderer> renderer_;
  std::vector<int16_t> rendered_, resampled_, pending_;
  std::unique_ptr<RateControl> rate_;
  DriftResampler drift_;
  uint64_t playOutMicros_ = 0;       // how long the end took to play out
  std::string deviceFigures_;        // the device's own, taken before the end
  uint64_t traceEvery_ = 0, nextTrace_ = 0;
  uint64_t lastFeed_ = 0, longestFeedGap_ = 0;  // host time of the last queueing, and the longest wait between two
  uint64_t rests_ = 0, longestOpen_ = 0, reopenedAt_ = 0;  // closes for a rest; the slowest open after one
  SoundQueue* queue_ = nullptr;      // link_->queue
};
