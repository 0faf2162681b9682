#include "audio/sound_mixer.h"

#include <algorithm>
#include <cmath>

#include "audio/fade.h"
#include "audio/sample_round.h"

SoundMixer::SoundMixer(int sampleRate) : rate_(sampleRate), speaker_(sampleRate), music_(sampleRate) {}

void SoundMixer::RenderTo(uint64_t end, std::vector<int16_t>& out) {
  if (end <= sample_) return;
  const size_t count = size_t(end - sample_);
  if (Quiet()) {  // nothing can sound before the next event; a silenced song keeps its place
    speaker_.SkipQuiet(count);
    music_.SkipQuiet(count);
    musicLevel_.Skip(count);
    speakerLevel_.Skip(count);
    out.insert(out.end(), count, 0);
    sample_ = end;
    return;
  }
  // The music first, the whole piece at once; then each sample the sum of
  // the two (a quiet speaker's zeros add nothing).
  musicSamples_.resize(count);
  const double* music = musicSamples_.data();
  music_.Render(musicSamples_.data(), count);
  const size_t first = out.size();
  out.resize(first + count);
  int16_t* o = out.data() + first;
  if (levelled_) {
    for (size_t i = 0; i < count; ++i)
      o[i] = RoundToSample(speaker_.Next() * speakerLevel_.Next() + music[i] * musicLevel_.Next());
  } else if (speaker_.Quiet()) {
    speaker_.SkipQuiet(count);
    for (size_t i = 0; i < count; ++i) o[i] = RoundToSample(music[i]);
  } else {
    for (size_t i = 0; i < count; ++i) o[i] = RoundToSample(speaker_.Next() + music[i]);
  }
  sample_ = end;
}

void SoundMixer::Speaker(uint64_t micros, uint16_t hz) {
  speaker_.Set(double(micros) * rate_ / 1e6, hz);
}

void SoundMixer::SetLevels(double music, double speaker) {
  const int ramp = sample_ == 0 ? 1 : FadeSamples(rate_);  // from the start: at once
  musicLevel_.Set(std::clamp(music, 0.0, 1.0), ramp);
  speakerLevel_.Set(std::clamp(speaker, 0.0, 1.0), ramp);
  levelled_ = true;
}

void SoundMixer::MusicStart(const char* path, int moduleRate) { music_.Start(path, moduleRate); }
void SoundMixer::MusicVolumes(const uint8_t volumes[4]) { music_.SetVolumes(volumes); }
void SoundMixer::MusicStop() { music_.Stop(); }
