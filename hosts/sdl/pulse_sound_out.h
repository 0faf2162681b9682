// A PulseAudio (or PipeWire) stream of our own, fed by the host's thread: the
// server's buffer holds what the device plays next, and no thread of ours
// waits on the server. The host reads the server's requests only when it
// wakes anyway, once a frame, and writes what the server has room for.
#pragma once
#include <pulse/stream.h>

#include <memory>
#include <vector>

#include "hosts/sdl/pulse_poll_loop.h"
#include "hosts/sdl/sound_out.h"

class PulseSoundOut : public SoundOut {
 public:
  // Connects to the user's sound server (never starting one) and opens a
  // playback stream holding about `bufferSamples`; null without a server
  // that answers. Blocks until then: called on the opener's thread.
  static std::unique_ptr<PulseSoundOut> Open(int rate, size_t bufferSamples);
  // Whether a sound server may be there to ask.
  static bool ServerLikely();
  ~PulseSoundOut() override;
  size_t Buffered() const override { return buffer_; }
  void Pause(bool paused) override;
  bool Pump(SoundQueue& queue) override;
  double Fill(const SoundQueue& queue) const override;
  // The server has played everything written (its drain returned), or the stream failed.
  bool PlayedOut(uint64_t takenSinceEnding, uint64_t microsSinceEmpty) override;
  // The server's latency and the stream's underruns.
  std::string Figures() override;

 private:
  PulseSoundOut() = default;
  bool Connect(int rate);
  bool WaitFor(bool (*ready)(const PulseSoundOut&), uint64_t micros);
  void Dispatch();
  bool Failed() const;
  void Write(const int16_t* samples, size_t n, uint64_t now);
  bool Unplayed(double& samples) const;
  void AskTiming(uint64_t now);
  void FullAt(uint64_t now);
  bool Known() const;

  std::unique_ptr<PulsePollLoop> loop_ = std::make_unique<PulsePollLoop>();
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  pa_operation* timing_ = nullptr;  // a reading of the server's clock asked for
  uint64_t askedTiming_ = 0;        // when (steady-clock microseconds)
  bool clockPlaying_ = false;       // the last reply found the stream playing
  double playedAt_ = 0;             // samples the device had played by then
  uint64_t clockAt_ = 0;            // and when that was (steady-clock microseconds)
  uint64_t written_ = 0;            // samples written since the stream opened
  bool full_ = false;               // serverFull_ is known
  double serverFull_ = 0;           // samples unplayed just after the server's room was filled, averaged
  uint64_t lastFull_ = 0, firstFull_ = 0;
  size_t buffer_ = 0;   // the stream's target length, in samples
  size_t request_ = 0;  // the least the stream is written at a time
  int rate_ = 0;
  uint64_t lastWrite_ = 0;  // steady-clock microseconds
  uint64_t lastLook_ = 0;   // when the server's messages were last read
  bool paused_ = false;
  bool primed_ = false;     // the stream's first request has been met with silence
  bool draining_ = false;
  uint64_t underruns_ = 0;
  std::vector<int16_t> chunk_;
};
