#include "hosts/common/audio/sound_queue.h"

#include <algorithm>
#include <cmath>

#include "audio/fade.h"

SoundQueue::SoundQueue(size_t targetSamples, size_t maxSamples, int rate)
    : target_(targetSamples), max_(std::max(maxSamples, targetSamples)), fade_(size_t(FadeSamples(rate))) {
  target_ = std::max(target_, fade_);
}

void SoundQueue::Restart(size_t late) {
  const size_t lead = target_ - std::min(target_, late);
  data_.assign(lead, 0);
  head_ = 0;
  waiting_ = false;
  fadeIn_ = false;
  dry_ = false;
  leadLeft_ = lead;
  stretched_ = 0;
}

void SoundQueue::Push(const int16_t* samples, size_t n) {
  if (!ending_ && Size() + n > max_ && std::all_of(samples, samples + n, [](int16_t v) { return v == 0; })) {
    counts_.trimmed += n;
    return;
  }
  data_.insert(data_.end(), samples, samples + n);
  if (Size() > max_ && !ending_) CutToTarget();
}

bool SoundQueue::AllZero() const {
  return std::all_of(data_.begin() + ptrdiff_t(head_), data_.end(), [](int16_t v) { return v == 0; });
}

// The device fell behind: what it would play next crossfades into the sound
// that leaves the target queued, so the queue drops without a step.
void SoundQueue::CutToTarget() {
  const size_t cut = Size() - target_;
  int16_t* q = &data_[head_];
  for (size_t i = 0; i < fade_; ++i) {
    const double w = (double(i) + 0.5) / double(fade_);
    q[cut + i] = int16_t(std::lround(q[i] * (1 - w) + q[cut + i] * w));
  }
  head_ += cut;
  ++counts_.overflows;
  counts_.dropped += cut;
  Compact();
}

void SoundQueue::Compact() {
  if (head_ < 4096 || head_ < Size()) return;
  data_.erase(data_.begin(), data_.begin() + ptrdiff_t(head_));
  head_ = 0;
}

void SoundQueue::Take(int16_t* out, size_t n) {
  counts_.taken += n;
  const size_t have = Size();
  const int16_t* q = data_.data() + head_;
  // A device that starts with a burst (filling a buffer of its own) eats
  // into the lead of silence before a sound: the lead grows instead, up to
  // 100 ms, so the sound starts with the queue at its target.
  if (!ending_ && leadLeft_ > 0 && have < target_ && stretched_ < 20 * fade_) {
    std::fill(out, out + n, 0);
    stretched_ += n;
    return;
  }
  if (ending_ || (!waiting_ && have >= n + fade_)) {
    const size_t m = std::min(n, have);
    leadLeft_ -= std::min(leadLeft_, m);
    std::copy_n(q, m, out);
    std::fill(out + m, out + n, 0);
    if (fadeIn_) FadeIn(out, std::min(m, fade_));
    fadeIn_ = false;
    head_ += m;
    Compact();
    return;
  }
  if (waiting_ && have < target_) {  // silence until the target is queued again
    std::fill(out, out + n, 0);
    if (dry_) counts_.silence += n;
    return;
  }
  if (waiting_) {  // refilled: the sound comes back in
    waiting_ = false;
    dry_ = false;
    Take(out, n);
    counts_.taken -= n;
    return;
  }
  // Running dry: the end of this block fades out; what is left of the queue
  // comes back first, fading in, once the target is queued again.
  const size_t m = std::min(n, have);
  std::copy_n(q, m, out);
  std::fill(out + m, out + n, 0);
  const size_t f = std::min(m, fade_);
  FadeOut(out + m - f, f);
  // Silence running dry (the lead before a sound) is no correction.
  dry_ = std::any_of(out, out + m, [](int16_t v) { return v != 0; });
  if (dry_) {
    counts_.silence += n - m;
    ++counts_.dryRuns;
  }
  head_ += m;
  Compact();
  waiting_ = fadeIn_ = true;
}
