// Renders the speaker's square wave in emulated time.
#include "platform/audio.h"

#include "platform/speaker.h"

struct AudioRenderer::Impl {
  int rate;
  uint64_t sample = 0;  // next sample index
  size_t nextEvent = 0;
  uint16_t hz = 0;
  double phase = 0;
};

AudioRenderer::AudioRenderer(int sampleRate) : impl_(new Impl{sampleRate}) {}
AudioRenderer::~AudioRenderer() { delete impl_; }

uint64_t AudioRenderer::PositionMicros() const { return impl_->sample * 1000000 / impl_->rate; }

void AudioRenderer::RenderUntil(uint64_t endMicros, std::vector<int16_t>& out) {
  Impl& s = *impl_;
  const auto& events = SpeakerEvents();
  const uint64_t endSample = endMicros * s.rate / 1000000;
  for (; s.sample < endSample; ++s.sample) {
    const uint64_t t = s.sample * 1000000 / s.rate;
    while (s.nextEvent < events.size() && events[s.nextEvent].micros <= t) s.hz = events[s.nextEvent++].hz;
    int16_t v = 0;
    if (s.hz) {
      s.phase += double(s.hz) / s.rate;
      if (s.phase >= 1) s.phase -= int(s.phase);
      v = s.phase < 0.5 ? 6000 : -6000;
    }
    out.push_back(v);
  }
}
