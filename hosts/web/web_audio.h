// The speaker and the music for the page's audio: the project's renderer,
// run up to the emulated clock at every frame and handed to the page, which
// plays it through an AudioWorklet (or scheduled buffers where there is none).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/renderer.h"

class WebAudio {
 public:
  static constexpr int Rate = 44100;
  // Starts the renderer (a run without sound has none, so the sound's event
  // logs keep nothing).
  void Open() { renderer_ = std::make_unique<AudioRenderer>(Rate); }
  // Renders up to emulated time nowMicros and hands the samples to the page.
  void Produce(uint64_t nowMicros);
  // How far the page's queue is from the lead it should keep, in µs of sound
  // (positive: more queued than wanted); 0 while no audio plays.
  int64_t QueueErrorMicros() const;

 private:
  std::unique_ptr<AudioRenderer> renderer_;
  std::vector<int16_t> rendered_;
};
