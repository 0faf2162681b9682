#include "audio/speaker_voice.h"

#include <cmath>
#include <vector>

namespace {
constexpr int HalfWidth = SpeakerVoice::StepDelaySamples;
constexpr int Phases = 256;                 // table points per sample
constexpr double StepCutoff = 0.44;         // cycles a sample: 19.4 kHz at 44.1 kHz
constexpr double StepAttenuationDb = 100;   // reached from 0.49 cycles a sample on

// The band-limited unit step: the running integral of a Kaiser-windowed sinc
// over [-HalfWidth, HalfWidth], at 1/Phases sample spacing. The kernel is
// even and its points lie symmetrically (each a whole multiple of a power of
// two), so the second half of them is the first half read backwards: half
// the work, the same table to the bit. Built at the first edge, not when the
// voice is made: the browser's page starts sooner (it took 5-14 ms there).
const std::vector<float>& StepTable() {
  static const std::vector<float> table = [] {
    constexpr int Fine = 4;  // integration points per table point
    const WindowedSinc kernel(StepCutoff, HalfWidth, KaiserBeta(StepAttenuationDb));
    const int points = 2 * HalfWidth * Phases;
    std::vector<double> integral(points + 1, 0);
    const double dt = 1.0 / (Phases * Fine);
    const int last = points * Fine;
    std::vector<double> half(last / 2 + 1);
    for (int i = 0; i <= last / 2; ++i) half[i] = kernel(-HalfWidth + i * dt);
    double sum = 0, prev = half[0];
    for (int i = 1; i <= last; ++i) {
      const double h = half[i <= last / 2 ? i : last - i];
      sum += (prev + h) * dt / 2;
      prev = h;
      if (i % Fine == 0) integral[i / Fine] = sum;
    }
    std::vector<float> t(points + 2);
    for (int i = 0; i <= points; ++i) t[i] = float(integral[i] / sum);
    t[points + 1] = 1;  // guard for the interpolation at the very end
    return t;
  }();
  return table;
}
}  // namespace

const std::vector<float>& SpeakerStepTable() { return StepTable(); }

namespace {
// The band-limited step at x samples from its moment.
double StepAt(double x) {
  const std::vector<float>& t = StepTable();
  const double pos = (x + HalfWidth) * Phases;
  if (pos <= 0) return 0;
  const int i = int(pos);
  if (i >= 2 * HalfWidth * Phases) return 1;
  const double f = pos - i;
  return t[i] + (t[i + 1] - t[i]) * f;
}
}  // namespace

SpeakerVoice::SpeakerVoice(int sampleRate)
    : rate_(sampleRate),
      lowPass_(ButterworthLowPass(ConeHighHz, sampleRate)),
      highPass_(ButterworthHighPass(ConeLowHz, sampleRate)) {}

// A step of `height` at time t, centred StepDelaySamples later: the samples
// around it get the band-limited shape minus the plain step, which is added
// to the level at the first sample after its centre.
void SpeakerVoice::Step(double t, double height) {
  const double earliest = double(n_) - 0.999999;
  if (t < earliest) t = earliest;
  const double centre = t + HalfWidth;
  const uint64_t first = uint64_t(std::ceil(t));
  const uint64_t jump = uint64_t(std::floor(centre)) + 1;
  const uint64_t last = first + 2 * HalfWidth;
  for (uint64_t k = first; k <= last; ++k)
    residual_[k % Ring] += height * (StepAt(double(k) - centre) - (k >= jump ? 1 : 0));
  levelChange_[jump % Ring] += height;
  if (last + 1 > busyUntil_) busyUntil_ = last + 1;
  idle_ = false;
}

// The square wave's edges before t (or at t too).
void SpeakerVoice::EdgesBefore(double t, bool includeT) {
  while (on_ && (nextEdge_ < t || (includeT && nextEdge_ == t))) {
    Step(nextEdge_, high_ ? -2 * Level : 2 * Level);
    high_ = !high_;
    nextEdge_ += half_;
  }
}

void SpeakerVoice::Set(double t, uint16_t hz) {
  EdgesBefore(t, false);
  if (hz == 0) {
    if (on_) Step(t, high_ ? -Level : Level);
    on_ = false;
    return;
  }
  const double half = rate_ / (2.0 * hz);
  if (!on_) {
    Step(t, Level);
    on_ = high_ = true;
    nextEdge_ = t + half;
  } else {
    // The wave runs on through the new frequency from where it is in its half period.
    nextEdge_ = t + (nextEdge_ - t) / half_ * half;
  }
  half_ = half;
}

double SpeakerVoice::Next() {
  if (idle_ && !on_) {
    ++n_;
    return 0;
  }
  EdgesBefore(double(n_), true);
  const size_t slot = n_ % Ring;
  level_ += levelChange_[slot];
  const double wave = level_ + residual_[slot];
  levelChange_[slot] = residual_[slot] = 0;
  ++n_;
  const double out = lowPass_.Step(highPass_.Step(wave));
  if (!on_ && n_ >= busyUntil_ && lowPass_.Settled() && highPass_.Settled()) {
    lowPass_.Clear();
    highPass_.Clear();
    level_ = 0;  // the sum of the steps of a whole tone, exactly 0
    idle_ = true;
  }
  return out;
}
