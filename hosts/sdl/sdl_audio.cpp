#include "hosts/sdl/sdl_audio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr int DeviceSamples = 1024;                         // 23 ms per callback
constexpr size_t LeastTarget = SdlAudio::Rate * 60 / 1000;  // kept queued ahead of the device
constexpr size_t FrameSamples = SdlAudio::Rate * 15 / 1000;
constexpr size_t Headroom = SdlAudio::Rate * 150 / 1000;    // more than the target and this is cut
constexpr uint64_t MostPlayOutMicros = 250000;              // the end waits no longer for the queue

// DORVEX_AUDIO_SAMPLES: the device's block, for devices (and tests) that want
// another than 512.
int BlockSetting() {
  const char* text = std::getenv("DORVEX_AUDIO_SAMPLES");
  if (!text) return DeviceSamples;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*text && !*end && n >= 64 && n <= 16384) return int(n);
  std::fprintf(stderr, "DORVEX_AUDIO_SAMPLES must be a whole number from 64 to 16384, not \"%s\"\n", text);
  return DeviceSamples;
}

// Two blocks and a frame's worth, and never less than 60 ms: a busy machine's
// late frames come out of it.
size_t TargetFor(int block) { return std::max(LeastTarget, size_t(2 * block) + FrameSamples); }

uint64_t NowMicros() { return SDL_GetTicks64() * 1000; }
}  // namespace

SdlAudio::SdlAudio() = default;

bool SdlAudio::OpenDevice() {
  SDL_AudioSpec want{}, have{};
  want.freq = Rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = Uint16(BlockSetting());
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) return false;
  block_ = have.samples;
  const size_t target = TargetFor(block_);
  queue_ = std::make_unique<SoundQueue>(target, target + Headroom, Rate);
  RateSettings settings;
  settings.targetSamples = double(target);
  rate_ = std::make_unique<RateControl>(settings);
  return true;
}

// No sound card and no sound server: probing them would only fill standard
// error with the sound library's complaints, so the silent driver is taken at once.
static bool NothingToPlayOn() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
  struct stat st;
  if (stat("/dev/snd", &st) == 0) return false;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::string dir(runtime);
    if (stat((dir + "/pulse/native").c_str(), &st) == 0 || stat((dir + "/pipewire-0").c_str(), &st) == 0)
      return false;
  }
  return true;
}

// Without a sound device there is no audio device at all, not even SDL's
// silent one: the run is silent and the clock follows real time alone.
void SdlAudio::OpenAnyDevice() {
  device_ = 0;
  if (NothingToPlayOn()) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice()) {
    driver_ = SDL_GetCurrentAudioDriver();
    realDevice_ = driver_ != "dummy";
    return;
  }
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Open(Volume volume) {
  const char* debug = std::getenv("DORVEX_DEBUG");
  if (debug && std::string(debug) == "2") traceEvery_ = 500000;
  renderer_ = std::make_unique<AudioRenderer>(Rate);
  if (volume.music != 100 || volume.speaker != 100) renderer_->SetLevels(volume.music / 100.0, volume.speaker / 100.0);
  opener_ = std::thread([this] {
    OpenAnyDevice();
    if (device_) {
      queue_->Restart();
      SDL_PauseAudioDevice(device_, 0);
    }
    opened_ = true;
  });
}

void SdlAudio::Close() {
  if (opener_.joinable()) opener_.join();
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudio::Finish(uint64_t endMicros) {
  if (opener_.joinable()) opener_.join();
  if (renderer_) Produce(endMicros, NowMicros());  // without a device or a tee it lets the renderer go
  if (renderer_) {
    rendered_.clear();
    renderer_->RenderEnding(rendered_);
    if (tee) tee(rendered_.data(), rendered_.size());
    if (device_ && !paused_ && caughtUp_) {
      resampled_.clear();
      drift_.Process(rendered_.data(), rendered_.size(), rate_->Ratio(), resampled_);
      drift_.Flush(rate_->Ratio(), resampled_);  // the samples it held back too
      Queue(resampled_, NowMicros());
      PlayOut();
    }
  }
  if (std::getenv("DORVEX_DEBUG") && device_) {
    SDL_LockAudioDevice(device_);
    const std::string report = Report();
    SDL_UnlockAudioDevice(device_);
    std::fprintf(stderr, "%s\n", report.c_str());
  }
  Close();
}

// What is queued plays out, and then two blocks of the silence after it, so
// that the device's own buffer has played the end before it closes.
void SdlAudio::PlayOut() {
  const uint64_t start = NowMicros();
  SDL_LockAudioDevice(device_);
  queue_->Ending();
  const uint64_t taken = queue_->Counts().taken;
  SDL_UnlockAudioDevice(device_);
  const uint64_t deviceMicros = uint64_t(2 * block_) * 1000000 / Rate + 40000;
  uint64_t emptyAt = start;
  for (;;) {
    SDL_LockAudioDevice(device_);
    const bool empty = queue_->Empty();
    const uint64_t after = queue_->Counts().taken - taken;
    SDL_UnlockAudioDevice(device_);
    if (NowMicros() - start >= MostPlayOutMicros) break;
    if (!empty) emptyAt = NowMicros();
    // Two blocks taken since, and the time they and a sound server's own
    // buffer take to play.
    if (empty && after >= uint64_t(2 * block_) && NowMicros() - emptyAt >= deviceMicros) break;
    SDL_Delay(2);
  }
  playOutMicros_ = NowMicros() - start;
}

void SdlAudio::Produce(uint64_t nowMicros, uint64_t hostMicros) {
  if (!opened_ || !renderer_) return;
  if (!device_ && !tee) {  // nothing will ever hear it: the sound's logs need not be kept for it
    renderer_.reset();
    return;
  }
  rendered_.clear();
  renderer_->RenderUntil(nowMicros, rendered_);
  if (tee) tee(rendered_.data(), rendered_.size());
  if (!device_) return;
  if (!caughtUp_) {  // what was due before the device opened is not heard late
    caughtUp_ = true;
    rate_->Restart(hostMicros);
    return;
  }
  const bool silent = std::all_of(rendered_.begin(), rendered_.end(), [](int16_t v) { return v == 0; });
  const bool quiet = silent && renderer_->Quiet() && renderer_->NextSoundMicros() > nowMicros;
  if (paused_) {
    if (quiet) return;  // nothing heard: the silence is not queued
    Resume(hostMicros);
  }
  resampled_.clear();
  drift_.Process(rendered_.data(), rendered_.size(), rate_->Ratio(), resampled_);
  Queue(resampled_, hostMicros);
  SDL_LockAudioDevice(device_);
  const bool drained = queue_->AllZero();
  SDL_UnlockAudioDevice(device_);
  // Quiet and what is queued heard: the device rests until the next sound.
  if (quiet && drained) {
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
  }
}

void SdlAudio::Queue(const std::vector<int16_t>& samples, uint64_t hostMicros) {
  SDL_LockAudioDevice(device_);
  queue_->Push(samples.data(), samples.size());
  const size_t queued = queue_->Size();
  SDL_UnlockAudioDevice(device_);
  rate_->Observe(double(queued), hostMicros);
  if (lastFeed_ != 0) longestFeedGap_ = std::max(longestFeedGap_, hostMicros - lastFeed_);
  lastFeed_ = hostMicros;
  if (traceEvery_ && hostMicros >= nextTrace_) {  // DORVEX_DEBUG=2: the controller's state twice a second
    nextTrace_ = hostMicros + traceEvery_;
    std::fprintf(stderr,
                 "sound at %.2f s: queued %zu, smoothed %.0f, ratio %.5f, clock lean %+.4f, device pace %+.4f, "
                 "dry runs %llu\n",
                 double(hostMicros) / 1e6, queued, rate_->SmoothedFill(), rate_->Ratio(), rate_->ClockLean(),
                 rate_->DevicePace(), (unsigned long long)queue_->Counts().dryRuns);
  }
  lowestRatio_ = std::min(lowestRatio_, rate_->Ratio());
  highestRatio_ = std::max(highestRatio_, rate_->Ratio());
  widestLean_ = std::max(widestLean_, std::abs(rate_->ClockLean()));
}

// The next sound: the samples rendered since the pause were silence and are
// left out; this chunk, which holds the sound at its exact sample, is queued
// behind the target's lead of silence.
void SdlAudio::Resume(uint64_t hostMicros) {
  SDL_LockAudioDevice(device_);
  queue_->Restart();
  SDL_UnlockAudioDevice(device_);
  rate_->Restart(hostMicros);
  lastFeed_ = 0;
  SDL_PauseAudioDevice(device_, 0);
  paused_ = false;
}

double SdlAudio::ClockLean() const {
  if (!opened_ || !realDevice_ || paused_ || !rate_) return 0;
  return rate_->ClockLean();
}

std::string SdlAudio::Report() const {
  if (!rate_) return "sound: no device";
  const SoundQueueCounts c = queue_->Counts();
  char line[512];
  std::snprintf(line, sizeof line,
                "sound: driver %s, block %d, target %.0f samples; device pace %+.3f %%; ratio %.5f to %.5f; "
                "clock lean up to %.3f %%; dry runs %llu (%llu samples of silence); overflows %llu (%llu samples "
                "dropped); %llu samples played; longest between feeds %llu ms; end played out in %llu ms",
                driver_.c_str(), block_, rate_->Settings().targetSamples, rate_->DevicePace() * 100, lowestRatio_,
                highestRatio_, widestLean_ * 100, (unsigned long long)c.dryRuns, (unsigned long long)c.silence,
                (unsigned long long)c.overflows, (unsigned long long)c.dropped, (unsigned long long)c.taken,
                (unsigned long long)(longestFeedGap_ / 1000), (unsigned long long)(playOutMicros_ / 1000));
  return line;
}

// Runs on the audio thread with the device locked.
void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  SdlAudio& a = *static_cast<SdlAudio*>(self);
  a.queue_->Take(reinterpret_cast<int16_t*>(stream), size_t(len) / 2);
}
