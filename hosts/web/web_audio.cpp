#include "hosts/web/web_audio.h"

#include "hosts/web/page_calls.h"

namespace {
// Kept queued ahead of the audio thread: the page's frames come from
// requestAnimationFrame, which may stall a frame or two.
constexpr int64_t LeadSamples = WebAudio::Rate * 60 / 1000;
}  // namespace

void WebAudio::Produce(uint64_t nowMicros) {
  if (!renderer_) return;
  rendered_.clear();
  renderer_->RenderUntil(nowMicros, rendered_);
  if (!rendered_.empty()) PageQueueSamples(rendered_.data(), int(rendered_.size()));
}

int64_t WebAudio::QueueErrorMicros() const {
  const int queued = PageQueuedSamples();
  if (queued < 0) return 0;
  return (int64_t(queued) - LeadSamples) * 1000000 / Rate;
}
