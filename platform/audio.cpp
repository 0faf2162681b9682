// Renders the emulated PC's sound in emulated time: the speaker's square wave
// with every frequency change at its own sample, mixed with the music timeline.
// The module is rendered one channel per libxmp context (the other three
// muted), so each channel can be weighted with its own volume from the exact
// sample at which MusicSetVolumes was called.
#include "platform/audio.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/speaker.h"

namespace {
constexpr int Channels = 4;
constexpr int SpeakerLevel = 6000;

// The four channels of the module at the player's own rate, from its first
// position; at the end of the song it starts again from the first position.
class ModuleStream {
 public:
  ~ModuleStream() {
    for (xmp_context c : ctx_) {
      if (!c) continue;
      xmp_end_player(c);
      xmp_release_module(c);
      xmp_free_context(c);
    }
  }

  bool Open(const char* path, int rate) {
    for (int ch = 0; ch < Channels; ++ch) {
      ctx_[ch] = xmp_create_context();
      if (!ctx_[ch]) return false;
      if (xmp_load_module(ctx_[ch], path) < 0) {
        xmp_free_context(ctx_[ch]);
        ctx_[ch] = nullptr;
        return false;
      }
      if (xmp_start_player(ctx_[ch], rate, XMP_FORMAT_MONO) < 0) return false;
      Solo(ch);
    }
    return true;
  }

  // The next sample of each channel.
  void Next(std::array<int, Channels>& out) {
    if (pos_ >= frameLength_) PlayFrame();
    for (int ch = 0; ch < Channels; ++ch) out[ch] = frames_[ch][pos_];
    ++pos_;
  }

 private:
  // libxmp stores the status as the channel's mute flag: 1 mutes (its manual says otherwise).
  void Solo(int ch) {
    for (int other = 0; other < Channels; ++other) xmp_channel_mute(ctx_[ch], other, other != ch);
  }

  // One frame of every context; a frame that libxmp played after looping
  // (to its own restart position) is replaced by the first frame of the song.
  void PlayFrame() {
    frameLength_ = 0;
    for (int ch = 0; ch < Channels; ++ch) {
      xmp_frame_info fi;
      int ret = xmp_play_frame(ctx_[ch]);
      xmp_get_frame_info(ctx_[ch], &fi);
      if (ret < 0 || fi.loop_count > 0) {
        xmp_restart_module(ctx_[ch]);
        Solo(ch);
        ret = xmp_play_frame(ctx_[ch]);
        xmp_get_frame_info(ctx_[ch], &fi);
      }
      const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
      const int n = ret < 0 ? 0 : fi.buffer_size / 2;
      frames_[ch].assign(pcm, pcm + n);
      frameLength_ = std::max(frameLength_, n);
    }
    if (frameLength_ == 0) frameLength_ = 1;  // a broken module plays silence
    for (auto& f : frames_) f.resize(frameLength_, 0);
    pos_ = 0;
  }

  std::array<xmp_context, Channels> ctx_{};
  std::array<std::vector<int16_t>, Channels> frames_;
  int frameLength_ = 0;
  int pos_ = 0;
};

// The module resampled to the output rate by linear interpolation, each
// channel weighted by volume / 256.
struct MusicVoice {
  std::unique_ptr<ModuleStream> stream;  // null while no module plays
  double step = 1;                       // module samples per output sample
  double frac = 0;
  std::array<int, Channels> a{}, b{};
  uint8_t volumes[Channels] = {0, 0, 0, 0};

  void Start(const char* path, int moduleRate, int outputRate) {
    stream = std::make_unique<ModuleStream>();
    moduleRate = std::clamp(moduleRate, XMP_MIN_SRATE, XMP_MAX_SRATE);
    if (!stream->Open(path, moduleRate)) {
      stream.reset();
      return;
    }
    step = double(moduleRate) / outputRate;
    frac = 0;
    stream->Next(a);
    stream->Next(b);
  }

  int Sample() {
    if (!stream) return 0;
    double mix = 0;
    for (int ch = 0; ch < Channels; ++ch)
      mix += (a[ch] + (b[ch] - a[ch]) * frac) * volumes[ch] / 256.0;
    for (frac += step; frac >= 1; frac -= 1) {
      a = b;
      stream->Next(b);
    }
    return int(mix);
  }
};
}  // namespace

struct AudioRenderer::Impl {
  int rate = 44100;
  uint64_t sample = 0;  // next sample index
  size_t nextSpeakerEvent = 0;
  size_t nextMusicEvent = 0;
  uint16_t hz = 0;
  double phase = 0;
  MusicVoice music;

  // First sample at or after emulated time t.
  uint64_t SampleAt(uint64_t micros) const { return (micros * rate + 999999) / 1000000; }

  void ApplyEventsUpTo(uint64_t s) {
    const auto& speaker = SpeakerEvents();
    while (nextSpeakerEvent < speaker.size() && SampleAt(speaker[nextSpeakerEvent].micros) <= s)
      hz = speaker[nextSpeakerEvent++].hz;
    const auto& events = MusicEvents();
    while (nextMusicEvent < events.size() && SampleAt(events[nextMusicEvent].micros) <= s) {
      const MusicEvent& e = events[nextMusicEvent++];
      if (e.kind == MusicEvent::Start) music.Start(MusicFilePath(), MusicSampleRate(), rate);
      if (e.kind == MusicEvent::Stop) music.stream.reset();
      std::copy(e.volumes, e.volumes + Channels, music.volumes);
    }
  }

  int SpeakerSample() {
    if (hz == 0) return 0;
    // The phase runs on across frequency changes, so a sweep has no clicks.
    int v = phase < 0.5 ? SpeakerLevel : -SpeakerLevel;
    phase += double(hz) / rate;
    phase -= int(phase);
    return v;
  }
};

AudioRenderer::AudioRenderer(int sampleRate) : impl_(new Impl) { impl_->rate = sampleRate; }
AudioRenderer::~AudioRenderer() { delete impl_; }

uint64_t AudioRenderer::PositionMicros() const { return impl_->sample * 1000000 / impl_->rate; }

void AudioRenderer::RenderUntil(uint64_t endMicros, std::vector<int16_t>& out) {
  Impl& s = *impl_;
  const uint64_t endSample = s.SampleAt(endMicros);
  for (; s.sample < endSample; ++s.sample) {
    s.ApplyEventsUpTo(s.sample);
    int v = s.SpeakerSample() + s.music.Sample();
    out.push_back(int16_t(std::clamp(v, -32768, 32767)));
  }
}
