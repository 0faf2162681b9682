#include "hosts/web/web_audio.h"

#include <algorithm>
#include <cmath>

#include "hosts/web/page_calls.h"

namespace {
constexpr uint64_t ReportMicros = 500000;  // the rate control's figures on the page, twice a second
}  // namespace

void WebAudio::Open(RateSettings settings) {
  renderer_ = std::make_unique<AudioRenderer>(Rate);
  if (levels_.music != 100 || levels_.speaker != 100) renderer_->SetLevels(levels_.music / 100.0, levels_.speaker / 100.0);
  settings.targetSamples = TargetSamples;
  rate_ = std::make_unique<RateControl>(settings);
}

void WebAudio::SetLevels(Volume levels) {
  if (levels.music == levels_.music && levels.speaker == levels_.speaker) return;
  levels_ = levels;
  if (renderer_) renderer_->SetLevels(levels.music / 100.0, levels.speaker / 100.0);
}

void WebAudio::Produce(uint64_t nowMicros, uint64_t realMicros) {
  if (!renderer_) return;
  Follow(realMicros);
  rendered_.clear();
  renderer_->RenderUntil(nowMicros, rendered_);
  renderedMicros_ = std::max(renderedMicros_, nowMicros);
  Hand(rendered_, false);
}

void WebAudio::Finish(uint64_t endMicros) {
  if (!renderer_) return;
  Produce(endMicros, endMicros);
  rendered_.clear();
  renderer_->RenderEnding(rendered_);
  Hand(rendered_, true);
}

// Every rendered sample goes through the resampler, heard or not, so that at
// a ratio of 1 the page's samples are the rendered ones, index for index.
void WebAudio::Hand(const std::vector<int16_t>& rendered, bool last) {
  resampled_.clear();
  drift_.Process(rendered.data(), rendered.size(), rate_->Ratio(), resampled_);
  if (last) drift_.Flush(rate_->Ratio(), resampled_);
  if (!resampled_.empty()) {
    floats_.resize(resampled_.size());
    for (size_t i = 0; i < resampled_.size(); ++i) floats_[i] = float(resampled_[i]) / 32768;
    PageQueueSamples(floats_.data(), int(floats_.size()));
  }
  if (last) PageSoundEnds();
}

// The page's queue read against the AudioContext's clock, and the real time
// not yet rendered. While no audio plays (not started, a hidden page) the
// controller rests; it starts again at its target when the audio comes back,
// keeping the pace it learnt.
void WebAudio::Follow(uint64_t realMicros) {
  const int queued = PageQueuedSamples();
  const double audioMicros = PageAudioMicros();
  if (queued < 0 || audioMicros < 0) {
    playing_ = false;
    return;
  }
  const uint64_t at = uint64_t(audioMicros);
  if (!playing_) rate_->Restart(at);
  playing_ = true;
  const double unrendered = double(realMicros > renderedMicros_ ? realMicros - renderedMicros_ : 0) * Rate / 1e6;
  rate_->Observe(double(queued) + unrendered, at);
  if (at < nextReport_) return;
  nextReport_ = at + ReportMicros;
  PageSoundFigures(rate_->Ratio(), rate_->ClockLean(), rate_->DevicePace(), rate_->SmoothedFill(),
                   rate_->LowestRatio(), rate_->HighestRatio(), rate_->WidestLean());
}
