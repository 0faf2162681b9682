#include "hosts/sdl/sdl_audio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
constexpr int DeviceSamples = 512;                       // 11.6 ms per callback
constexpr size_t LeadSamples = SdlAudio::Rate * 30 / 1000;   // kept queued ahead of the device
constexpr size_t MaxQueued = SdlAudio::Rate * 150 / 1000;    // more is dropped: the clocks drifted
}  // namespace

bool SdlAudio::OpenDevice() {
  SDL_AudioSpec want{}, have{};
  want.freq = Rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = DeviceSamples;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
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
    const std::string driver = SDL_GetCurrentAudioDriver();
    realDevice_ = driver != "dummy" && driver != "disk";
    return;
  }
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Open() {
  renderer_ = std::make_unique<AudioRenderer>(Rate);
  opener_ = std::thread([this] {
    OpenAnyDevice();
    if (device_) SDL_PauseAudioDevice(device_, 0);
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
  Produce(endMicros);
  Close();
}

void SdlAudio::Produce(uint64_t nowMicros) {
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
    return;
  }
  const bool silent = std::all_of(rendered_.begin(), rendered_.end(), [](int16_t v) { return v == 0; });
  const bool quiet = silent && renderer_->Quiet() && renderer_->NextSoundMicros() > nowMicros;
  if (paused_) {
    if (quiet) return;  // nothing heard: the silence is not queued
    Resume();
    return;
  }
  SDL_LockAudioDevice(device_);
  if (starved_) {
    queue_.insert(queue_.end(), LeadSamples, 0);
    starved_ = false;
  }
  queue_.insert(queue_.end(), rendered_.begin(), rendered_.end());
  if (queue_.size() > MaxQueued) queue_.erase(queue_.begin(), queue_.end() - MaxQueued);
  const bool drained = queue_.empty() || std::all_of(queue_.begin(), queue_.end(), [](int16_t v) { return v == 0; });
  SDL_UnlockAudioDevice(device_);
  // Quiet and what is queued heard: the device rests until the next sound.
  if (quiet && drained) {
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
  }
}

// The next sound: the samples rendered since the pause were silence and
// are left out; this chunk, which holds the sound at its exact sample, is
// queued behind the usual lead.
void SdlAudio::Resume() {
  SDL_LockAudioDevice(device_);
  queue_.assign(LeadSamples, 0);
  queue_.insert(queue_.end(), rendered_.begin(), rendered_.end());
  starved_ = false;
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 0);
  paused_ = false;
}

int64_t SdlAudio::QueueErrorMicros() {
  if (!opened_ || !realDevice_ || paused_) return 0;
  SDL_LockAudioDevice(device_);
  const int64_t queued = int64_t(queue_.size());
  SDL_UnlockAudioDevice(device_);
  return (queued - int64_t(LeadSamples)) * 1000000 / Rate;
}

// Runs on the audio thread with the device locked.
void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  SdlAudio& a = *static_cast<SdlAudio*>(self);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  const size_t want = size_t(len) / 2;
  const size_t have = std::min(want, a.queue_.size());
  std::copy_n(a.queue_.begin(), have, out);
  a.queue_.erase(a.queue_.begin(), a.queue_.begin() + have);
  std::fill(out + have, out + want, 0);
  if (have < want) a.starved_ = true;
}
