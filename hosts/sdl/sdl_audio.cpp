#include "hosts/sdl/sdl_audio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/sdl/sdl_sound_out.h"
#ifdef DORVEX_WITH_PULSE
#include "hosts/sdl/pulse_sound_out.h"
#endif

namespace {
constexpr int DeviceSamples = 1024;                         // 23 ms per callback
constexpr size_t LeastTarget = SdlAudio::Rate * 60 / 1000;  // kept queued ahead of the device
constexpr size_t FrameSamples = SdlAudio::Rate * 15 / 1000;
constexpr size_t Headroom = SdlAudio::Rate * 150 / 1000;    // more than the target and this is cut
constexpr uint64_t MostPlayOutMicros = 250000;              // the end waits no longer for the queue
constexpr uint64_t MostOpenWaitMicros = 500000;             // nor for a device to open or close
constexpr size_t MostPending = SdlAudio::Rate / 2;          // rendered while it opens again
const char PulseLatencyMs[] = "50";                         // a sound server's own buffer

// DORVEX_AUDIO_SAMPLES: the device's block, for devices (and tests) that want
// another than 1024.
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
// late frames come out of it. For a stream of our own this is the server's
// buffer; our queue, which the host's own thread empties right after filling
// it, holds a write, a frame and 5 ms to spare.
size_t TargetFor(int block) { return std::max(LeastTarget, size_t(2 * block) + FrameSamples); }
size_t QueueTargetFor(const SoundOut& out, bool server) {
  return server ? size_t(out.Block()) + FrameSamples + SdlAudio::Rate * 5 / 1000 : TargetFor(out.Block());
}

// The user's sound server (PulseAudio, or PipeWire's) gets a stream of our
// own wherever one may answer, unless DORVEX_AUDIO=sdl asks for the sound
// library's device or SDL_AUDIODRIVER names another driver than the
// server's; should no server answer, the sound library's device plays.
bool ServerWanted() {
  const char* backend = std::getenv("DORVEX_AUDIO");
  if (backend && std::string(backend) == "sdl") return false;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::string(driver) != "pulseaudio" && std::string(driver) != "pulse") return false;
#ifdef DORVEX_WITH_PULSE
  return PulseSoundOut::ServerLikely();
#else
  return false;
#endif
}

uint64_t NowMicros() { return SDL_GetTicks64() * 1000; }
}  // namespace

SdlAudio::SdlAudio() = default;
SdlAudio::~SdlAudio() = default;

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

// On the opener's thread. The first open chooses the sound server's stream or
// the sound library's driver, and makes the queue; without a sound device
// there is no audio device at all, not even SDL's silent one: the run is
// silent and the clock follows real time alone. An open after a rest takes
// the same way and keeps the queue.
void SdlAudio::OpenOn(const std::shared_ptr<Link>& link) {
  const bool first = !link->queue;
  if (first) link->server = ServerWanted();
  std::unique_ptr<SoundOut> out;
#ifdef DORVEX_WITH_PULSE
  if (link->server) out = PulseSoundOut::Open(Rate, TargetFor(BlockSetting()));
#endif
  if (first && !out) {
    link->server = false;
    if (NothingToPlayOn() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      link->done = true;
      return;
    }
  }
  // The device opens paused: its callback runs once the host has adopted it.
  if (!link->server) out = SdlSoundOut::Open(Rate, first ? BlockSetting() : link->block, &link->current);
  if (out && first) link->block = out->Block();
  if (out && (first || QueueTargetFor(*out, link->server) != link->queue->Target())) {
    // What a stream's server holds beyond its small queue counts towards
    // what may be queued before it is cut: the end may queue much at once.
    const size_t target = QueueTargetFor(*out, link->server);
    link->queue = std::make_unique<SoundQueue>(target, target + out->Buffered() + Headroom, Rate);
    link->current = link->queue.get();
  }
  if (!out && first) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  link->out = std::move(out);
  link->done = true;
}

void SdlAudio::StartOpener() {
  link_->done = false;
  std::thread([link = link_] { OpenOn(link); }).detach();
}

// Waits up to `micros` for the opener (or the closer) to return.
bool SdlAudio::WaitForOpener(uint64_t micros) {
  const uint64_t start = NowMicros();
  while (!link_->done && NowMicros() - start < micros) SDL_Delay(2);
  return link_->done;
}

// An open or a close that does not return (a device that blocks, a pipe
// nobody reads) is left behind: the run goes on, and ends, without sound.
void SdlAudio::Abandon() {
  link_->abandoned = true;
  stuck_ = true;
  ready_ = true;
  device_ = nullptr;
  paused_ = resting_ = reopening_ = opening_ = false;
}

// The first open returned.
void SdlAudio::Adopt() {
  ready_ = true;
  device_ = link_->out.get();
  if (!device_) return;
  block_ = device_->Block();
  driver_ = device_->Driver();
  realDevice_ = driver_ != "dummy";
  // The disk driver would start its file again at every open.
  mayRest_ = driver_ != "disk";
  queue_ = link_->queue.get();
  RateSettings settings;
  settings.targetSamples = double(queue_->Target());
  if (link_->server) settings = ReadAtEveryQueuing(settings);
  rate_ = std::make_unique<RateControl>(settings);
  device_->Lock();
  queue_->Restart();
  device_->Unlock();
  device_->Pause(false);
}

void SdlAudio::Open(Volume volume) {
  // Through the sound library, a PulseAudio (or PipeWire) stream is asked for
  // 50 ms of buffer, not the one block the sound library asks for: the server
  // then asks for more a third as often, and the sound library's thread wakes
  // that much less. A latency the player sets stays. Our own stream asks for
  // its buffer itself (libpulse would take the variable over it).
  if (!ServerWanted()) setenv("PULSE_LATENCY_MSEC", PulseLatencyMs, 0);
  const char* debug = std::getenv("DORVEX_DEBUG");
  if (debug && std::string(debug) == "2") traceEvery_ = 500000;
  renderer_ = std::make_unique<AudioRenderer>(Rate);
  if (volume.music != 100 || volume.speaker != 100) renderer_->SetLevels(volume.music / 100.0, volume.speaker / 100.0);
  StartOpener();
}

void SdlAudio::Close() {
  if (!WaitForOpener(MostOpenWaitMicros)) {
    Abandon();
    return;
  }
  if (!ready_) Adopt();
  link_->out.reset();
  device_ = nullptr;
}

void SdlAudio::Finish(uint64_t endMicros) {
  if (!ready_) {
    if (WaitForOpener(MostOpenWaitMicros)) Adopt();
    else Abandon();
  }
  if (renderer_) {
    Produce(endMicros, NowMicros());
    if (reopening_) FinishReopening();
  }
  if (renderer_) {  // (none left when nothing will hear it)
    rendered_.clear();
    renderer_->RenderEnding(rendered_);
    if (tee) tee(rendered_.data(), rendered_.size());
    if (device_ && !paused_ && caughtUp_) {
      resampled_.clear();
      drift_.Process(rendered_.data(), rendered_.size(), rate_->Ratio(), resampled_);
      drift_.Flush(rate_->Ratio(), resampled_);  // the samples it held back too
      Queue(resampled_, NowMicros());
      if (std::getenv("DORVEX_DEBUG")) deviceFigures_ = device_->Figures();
      PlayOut();
    }
  }
  if (std::getenv("DORVEX_DEBUG") && (device_ || rate_)) {
    if (device_) device_->Lock();
    const std::string report = Report();
    if (device_) device_->Unlock();
    std::fprintf(stderr, "%s\n", report.c_str());
  }
  Close();
}

// A sound came at the very end while the device was closed for a rest: it is
// opened once more (for a bounded time) so that the sound plays out.
void SdlAudio::FinishReopening() {
  const uint64_t start = NowMicros();
  while (reopening_ && NowMicros() - start < MostOpenWaitMicros) {
    if (link_->done && !opening_) {
      opening_ = true;
      StartOpener();
    } else if (link_->done) {
      Reopened(NowMicros());
    } else {
      SDL_Delay(2);
    }
  }
  if (reopening_) Abandon();
}

// What is queued plays out, and what the device holds after it, before it
// closes; a quarter second at most.
void SdlAudio::PlayOut() {
  const uint64_t start = NowMicros();
  device_->Lock();
  queue_->Ending();
  const uint64_t taken = queue_->Counts().taken;
  device_->Unlock();
  uint64_t emptyAt = start;
  for (;;) {
    device_->Lock();
    device_->Pump(*queue_);
    const bool empty = queue_->Empty();
    const uint64_t after = queue_->Counts().taken - taken;
    device_->Unlock();
    if (NowMicros() - start >= MostPlayOutMicros) break;
    if (!empty) emptyAt = NowMicros();
    if (empty && device_->PlayedOut(after, NowMicros() - emptyAt)) break;
    SDL_Delay(2);
  }
  playOutMicros_ = NowMicros() - start;
}

void SdlAudio::Produce(uint64_t nowMicros, uint64_t hostMicros) {
  if (!renderer_) return;
  if (!ready_) {
    if (!link_->done) return;
    Adopt();
  }
  if (!device_ && !resting_ && !tee) {  // nothing will ever hear it: the sound's logs need not be kept for it
    renderer_.reset();
    return;
  }
  rendered_.clear();
  renderer_->RenderUntil(nowMicros, rendered_);
  if (tee) tee(rendered_.data(), rendered_.size());
  if (!device_ && !resting_) return;
  if (!caughtUp_) {  // what was due before the device opened is not heard late
    caughtUp_ = true;
    rate_->Restart(hostMicros);
    return;
  }
  const bool silent = std::all_of(rendered_.begin(), rendered_.end(), [](int16_t v) { return v == 0; });
  const bool quiet = silent && renderer_->Quiet() && renderer_->NextSoundMicros() > nowMicros;
  if (resting_) {
    WhileResting(quiet, hostMicros);
    return;
  }
  if (paused_) {
    if (quiet) {
      if (mayRest_ && hostMicros - pausedAt_ >= restMicros_) Rest();
      return;  // nothing heard: the silence is not queued
    }
    Resume(hostMicros);
  }
  resampled_.clear();
  drift_.Process(rendered_.data(), rendered_.size(), rate_->Ratio(), resampled_);
  Queue(resampled_, hostMicros);
  // Quiet and what is queued heard: the device rests until the next sound.
  if (quiet && Drained()) {
    device_->Pause(true);
    paused_ = true;
    pausedAt_ = hostMicros;
  }
}

bool SdlAudio::Drained() {
  device_->Lock();
  const bool drained = queue_->AllZero();
  device_->Unlock();
  return drained;
}

// Quiet for long: the device is closed, so that neither the sound
// library's thread nor the sound server keeps feeding it silence. The close
// runs on a thread of its own: the sound library waits there for the last
// blocks to drain, which the window need not.
void SdlAudio::Rest() {
  link_->done = false;
  std::thread([link = link_, out = std::move(link_->out)]() mutable {
    out.reset();
    link->done = true;
  }).detach();
  device_ = nullptr;
  resting_ = true;
  ++rests_;
}

// Closed for a rest: the next sound opens the device again, on a thread of its
// own, while the sound renders on; once it is open what was rendered since the
// sound began plays from its first sample (up to half a second of it).
void SdlAudio::WhileResting(bool quiet, uint64_t hostMicros) {
  if (!reopening_) {
    if (quiet) return;
    reopening_ = true;
    reopenedAt_ = hostMicros;
    pending_.clear();
  }
  const size_t room = MostPending - std::min(MostPending, pending_.size());
  pending_.insert(pending_.end(), rendered_.begin(), rendered_.begin() + ptrdiff_t(std::min(room, rendered_.size())));
  if (!link_->done) return;  // still closing, or opening
  if (!opening_) {
    opening_ = true;
    StartOpener();
    return;
  }
  Reopened(hostMicros);
}

void SdlAudio::Reopened(uint64_t hostMicros) {
  opening_ = reopening_ = resting_ = false;
  longestOpen_ = std::max(longestOpen_, hostMicros - reopenedAt_);
  device_ = link_->out.get();
  if (!device_) {  // the device went away: the run goes on silent
    pending_.clear();
    return;
  }
  queue_ = link_->queue.get();
  resampled_.clear();
  drift_.Process(pending_.data(), pending_.size(), rate_->Ratio(), resampled_);
  pending_.clear();
  Resume(hostMicros, resampled_.size());
  Queue(resampled_, hostMicros);
}

void SdlAudio::Queue(const std::vector<int16_t>& samples, uint64_t hostMicros) {
  device_->Lock();
  queue_->Push(samples.data(), samples.size());
  const bool known = device_->Pump(*queue_);
  const size_t queued = queue_->Size();
  const double fill = device_->Fill(*queue_);
  device_->Unlock();
  if (known) rate_->Observe(fill, hostMicros);
  if (lastFeed_ != 0) longestFeedGap_ = std::max(longestFeedGap_, hostMicros - lastFeed_);
  if (traceEvery_ && lastFeed_ != 0 && hostMicros - lastFeed_ > 40000)  // DORVEX_DEBUG=2: a late feed
    std::fprintf(stderr, "sound at %.3f s: fed %llu ms after the last feed, %zu samples queued\n",
                 double(hostMicros) / 1e6, (unsigned long long)((hostMicros - lastFeed_) / 1000), queued);
  lastFeed_ = hostMicros;
  if (traceEvery_ && hostMicros >= nextTrace_) {  // DORVEX_DEBUG=2: the controller's state twice a second
    nextTrace_ = hostMicros + traceEvery_;
    std::fprintf(stderr,
                 "sound at %.2f s: queued %zu, smoothed %.0f, ratio %.5f, clock lean %+.4f, device pace %+.4f, "
                 "dry runs %llu, taken %llu, overflows %llu\n",
                 double(hostMicros) / 1e6, queued, rate_->SmoothedFill(), rate_->Ratio(), rate_->ClockLean(),
                 rate_->DevicePace(), (unsigned long long)queue_->Counts().dryRuns,
                 (unsigned long long)queue_->Counts().taken, (unsigned long long)queue_->Counts().overflows);
  }
}

// The next sound: the samples rendered since the pause were silence and are
// left out; the sound, from its exact sample on, is queued behind the
// target's lead of silence, less what of it is already `late`.
void SdlAudio::Resume(uint64_t hostMicros, size_t late) {
  device_->Lock();
  queue_->Restart(late);
  device_->Unlock();
  rate_->Restart(hostMicros);
  lastFeed_ = 0;
  device_->Pause(false);
  paused_ = false;
}

double SdlAudio::ClockLean() const {
  if (!ready_ || !device_ || !realDevice_ || paused_ || !rate_) return 0;
  return rate_->ClockLean();
}

std::string SdlAudio::Report() const {
  if (!rate_) return "sound: no device";
  const SoundQueueCounts c = queue_->Counts();
  char line[768];
  std::snprintf(line, sizeof line,
                "sound: driver %s, block %d, target %.0f samples; device pace %+.3f %%; ratio %.5f to %.5f; "
                "clock lean up to %.3f %%; dry runs %llu (%llu samples of silence); overflows %llu (%llu samples "
                "dropped, %llu of silence left out); %llu samples played; longest between feeds %llu ms; "
                "closed to rest %llu times, slowest open again %llu ms; end played out in %llu ms%s%s",
                driver_.c_str(), block_, rate_->Settings().targetSamples, rate_->DevicePace() * 100, rate_->LowestRatio(),
                rate_->HighestRatio(), rate_->WidestLean() * 100, (unsigned long long)c.dryRuns, (unsigned long long)c.silence,
                (unsigned long long)c.overflows, (unsigned long long)c.dropped, (unsigned long long)c.trimmed,
                (unsigned long long)c.taken, (unsigned long long)(longestFeedGap_ / 1000), (unsigned long long)rests_,
                (unsigned long long)(longestOpen_ / 1000), (unsigned long long)(playOutMicros_ / 1000),
                deviceFigures_.empty() ? "" : "; ", deviceFigures_.c_str());
  return line;
}

