/*
 * Plays a module as one stream of samples at the output rate, pulling frames from the ModuleStream
 * through the resampler. Steady volumes are handed to the resampler as weights, so one filter does
 * for the mix; during a ramp the four channels are filtered apart and weighted here. While nothing
 * is audible the song's place still moves on, and for a stream that seeks this is only a count in
 * unread_, which CatchUp settles before the filter is used again.
 */
#include "audio/music_voice.h"

#include <algorithm>
#include <cmath>

MusicVoice::MusicVoice(int outputRate)
    : rate_(outputRate), rampSamples_(RampSamples(outputRate)) {}

MusicVoice::~MusicVoice() = default;

void MusicVoice::Start(const char* path, int moduleRate) {
  // Keeps the rate within the limits libxmp states for its player.
  moduleRate = std::clamp(moduleRate, XMP_MIN_SRATE, XMP_MAX_SRATE);
  stream_ = std::make_unique<ModuleStream>();
  if (!stream_->Open(path, moduleRate)) {
    stream_.reset();
    return;
  }
  resampler_.emplace(moduleRate, rate_);
  played_ = 0;
  unread_ = 0;
  ramping_ = false;
  for (Channel& c : channels_) c = Channel{1, 1, 0, 0};
  SteadyWeights();
}

void MusicVoice::Stop() {
  stream_.reset();
  resampler_.reset();
}

void MusicVoice::SteadyWeights() {
  if (resampler_)
    resampler_->SetWeights({float(channels_[0].gain), float(channels_[1].gain), float(channels_[2].gain),
                            float(channels_[3].gain)});
}

void MusicVoice::SetVolumes(const uint8_t volumes[4]) {
  ramping_ = false;
  for (size_t ch = 0; ch < 4; ++ch) {
    Channel& c = channels_[ch];
    c.target = volumes[ch] / 256.0;
    if (played_ == 0 || !stream_ || c.target == c.gain) {  // at once: nothing heard yet, or no change
      c.gain = c.target;
      c.rampLeft = 0;
    } else {
      // A move from 1 to 0.5 over 220 samples steps by about -0.00227. A new volume during a ramp
      // starts from the gain reached so far, so there is no jump.
      c.step = (c.target - c.gain) / rampSamples_;
      c.rampLeft = rampSamples_;
    }
    ramping_ = ramping_ || c.rampLeft;
  }
  if (!ramping_) SteadyWeights();
}

bool MusicVoice::Quiet() const {
  if (!stream_) return true;
  for (const Channel& c : channels_)
    if (c.gain != 0 || c.rampLeft) return false;
  return true;
}

void MusicVoice::SkipQuiet(uint64_t n) {
  if (!stream_) return;
  played_ += n;
  SkipSilenced(n);
}

// A song that can find its place again is not played while nobody hears it.
void MusicVoice::SkipSilenced(uint64_t n) {
  if (stream_->Seeks())
    unread_ += resampler_->SkipUnread(n);
  else
    resampler_->SkipMany(n, [this] { return stream_->Next(); });
}

// Heard again: the stream moved on to the frames the filter needs, and those read.
void MusicVoice::CatchUp() {
  // Only the last Taps() frames can still matter to the filter. With 1,000 unread and 56 taps, the
  // stream moves on by 944 frames and the resampler reads the other 56.
  const int k = int(std::min<uint64_t>(unread_, uint64_t(resampler_->Taps())));
  stream_->Forward(unread_ - uint64_t(k));
  resampler_->Reread(k, [this] { return stream_->Next(); });
  unread_ = 0;
}

double MusicVoice::Next() {
  if (!stream_) return 0;
  ++played_;
  if (Quiet()) {  // silent, but the song goes on at its pace
    SkipSilenced(1);
    return 0;
  }
  if (unread_) CatchUp();
  auto pull = [this] { return stream_->Next(); };
  if (!ramping_) return resampler_->NextMixed(pull);  // steady volumes: one filter
  const Frame f = resampler_->Next(pull);
  double mix = 0;
  ramping_ = false;
  for (size_t ch = 0; ch < 4; ++ch) {
    Channel& c = channels_[ch];
    // The last step sets the target itself: summed steps could miss 0 by a rounding error, and
    // Quiet, which compares with exactly 0, would then never be true.
    if (c.rampLeft && --c.rampLeft == 0)
      c.gain = c.target;
    else if (c.rampLeft)
      c.gain += c.step;
    ramping_ = ramping_ || c.rampLeft;
    mix += c.gain * f[ch];
  }
  // The ramp bypassed the resampler's weights, so they are brought up to date before NextMixed
  // takes over at the next sample.
  if (!ramping_) SteadyWeights();
  return mix;
}

void MusicVoice::Render(double* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = Next();
}
