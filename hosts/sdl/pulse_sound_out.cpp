#include "hosts/sdl/pulse_sound_out.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr uint64_t MostConnectMicros = 2000000;  // a server that does not answer by then is not there
constexpr uint64_t MostTimingMicros = 100000;     // nor a latency reading
constexpr uint64_t TimingEveryMicros = 250000;    // the server's clock is read this often
constexpr double ServerSmoothingSeconds = 4;      // what the server holds, full, averaged over this

uint64_t SteadyMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

// What the server may ask for at least: a frame's worth (15 ms), since the
// host writes once a frame anyway; less would only wake the server more often.
size_t RequestFor(int rate) { return size_t(rate) * 15 / 1000; }
}  // namespace

bool PulseSoundOut::ServerLikely() {
  if (std::getenv("PULSE_SERVER")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  return runtime && stat((std::string(runtime) + "/pulse/native").c_str(), &st) == 0;
}

std::unique_ptr<PulseSoundOut> PulseSoundOut::Open(int rate, size_t bufferSamples) {
  std::unique_ptr<PulseSoundOut> out(new PulseSoundOut);
  out->driver_ = "pulse";
  out->rate_ = rate;
  out->buffer_ = bufferSamples;
  out->request_ = RequestFor(rate);
  out->block_ = int(out->request_);
  out->paused_ = false;
  if (!out->Connect(rate)) return nullptr;
  return out;
}

// Runs the loop, without waiting on our side longer than `micros`, until `ready`.
bool PulseSoundOut::WaitFor(bool (*ready)(const PulseSoundOut&), uint64_t micros) {
  const uint64_t start = SteadyMicros();
  while (!ready(*this)) {
    if (SteadyMicros() - start >= micros) return false;
    if (loop_->Run(10000) < 0) return false;
  }
  return true;
}

bool PulseSoundOut::Connect(int rate) {
  context_ = pa_context_new(loop_->Api(), "dorvex");
  if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  auto settled = [](const PulseSoundOut& o) { return pa_context_get_state(o.context_) != PA_CONTEXT_CONNECTING &&
                                                     pa_context_get_state(o.context_) != PA_CONTEXT_AUTHORIZING &&
                                                     pa_context_get_state(o.context_) != PA_CONTEXT_SETTING_NAME &&
                                                     pa_context_get_state(o.context_) != PA_CONTEXT_UNCONNECTED; };
  if (!WaitFor(settled, MostConnectMicros) || pa_context_get_state(context_) != PA_CONTEXT_READY) return false;

  const pa_sample_spec spec{PA_SAMPLE_S16NE, uint32_t(rate), 1};
  stream_ = pa_stream_new(context_, "game", &spec, nullptr);
  if (!stream_) return false;
  pa_stream_set_underflow_callback(stream_, [](pa_stream*, void* self) { ++static_cast<PulseSoundOut*>(self)->underruns_; },
                                   this);
  // The buffer's length is the latency we ask for, the sink's own included
  // (the server lowers the sink's latency to fit); writes of a frame at least;
  // playing starts (and starts again after an underrun) once a request's worth is there.
  pa_buffer_attr attr;
  attr.maxlength = uint32_t(-1);
  attr.tlength = uint32_t(buffer_ * 2);
  attr.prebuf = uint32_t(request_ * 2);
  attr.minreq = uint32_t(request_ * 2);
  attr.fragsize = uint32_t(-1);
  const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) return false;
  auto streamSettled = [](const PulseSoundOut& o) { return pa_stream_get_state(o.stream_) != PA_STREAM_CREATING &&
                                                           pa_stream_get_state(o.stream_) != PA_STREAM_UNCONNECTED; };
  if (!WaitFor(streamSettled, MostConnectMicros) || pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
  if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream_)) {
    buffer_ = got->tlength / 2;
    request_ = got->minreq / 2;
    block_ = int(request_);
  }
  return true;
}

PulseSoundOut::~PulseSoundOut() {
  if (drain_) pa_operation_unref(drain_);
  if (timing_) pa_operation_unref(timing_);
  if (stream_) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
}

bool PulseSoundOut::Failed() const {
  return pa_context_get_state(context_) != PA_CONTEXT_READY || pa_stream_get_state(stream_) != PA_STREAM_READY;
}

// Reads whatever the server sent and sends what was written, without waiting.
void PulseSoundOut::Dispatch() { loop_->RunReady(); }

void PulseSoundOut::Pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (Failed()) return;
  if (pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(op);
  Dispatch();
}

// The server's requests since the last call are read; when it has room for
// a request's worth at least, that much is taken from the queue and written.
// At the end only what is queued is written. True once the fill is known.
bool PulseSoundOut::Pump(SoundQueue& queue) {
  if (paused_ || draining_) return false;
  // The server cannot want a request's worth sooner than that has played;
  // until then its connection is not even looked at.
  // Nor, having found too little to write, before a quarter of one more.
  const uint64_t now = SteadyMicros();
  const uint64_t request = request_ * 1000000 / uint64_t(rate_);
  if (!queue.IsEnding() && (now - lastWrite_ < request * 3 / 4 || now - lastLook_ < request / 4)) return Known();
  lastLook_ = now;
  Dispatch();
  if (Failed()) {  // the server went away: the sound goes nowhere, as on a device unplugged
    chunk_.resize(queue.Size());
    queue.Take(chunk_.data(), chunk_.size());
    return false;
  }
  AskTiming(now);
  size_t room = pa_stream_writable_size(stream_);
  if (room == size_t(-1)) return false;
  room /= 2;
  if (!primed_) {
    // A new stream asks at once for more than it will between two writes (its
    // whole buffer and what the sink takes ahead). That much silence goes
    // first, so that the queue, with its lead and the sound behind it, is
    // not taken dry at the start of the sound.
    primed_ = true;
    Write(std::vector<int16_t>(room, 0).data(), room, now);
    return false;
  }
  // The server asks in lumps of what its sink took at once, often several
  // requests' worth: what the queue cannot give without running dry stays
  // a shortfall in the server's buffer (up to half of it), made up at the
  // next writes. Beyond that the queue gives all, fading should it run dry.
  size_t n = room;
  if (!queue.IsEnding() && room <= buffer_ / 2 + queue.Size())
    n = std::min(room, queue.Size() - std::min(queue.Size(), queue.Fade()));
  if (n == 0 || (!queue.IsEnding() && n < request_)) return Known();
  chunk_.resize(n);
  queue.Take(chunk_.data(), n);
  Write(chunk_.data(), n, now);
  if (n == room) FullAt(now);
  return Known();
}

void PulseSoundOut::Write(const int16_t* samples, size_t n, uint64_t now) {
  pa_stream_write(stream_, samples, n * 2, nullptr, 0, PA_SEEK_RELATIVE);
  loop_->Flush();
  written_ += n;
  lastWrite_ = now;
}

// Samples written that the device has not yet played, by the server's last
// timing reply carried on to now. Unlike the room the server asks to be
// filled, it moves smoothly, not in the lumps its sink takes.
bool PulseSoundOut::Unplayed(double& samples) const {
  if (!clockPlaying_) return false;
  const double age = double(SteadyMicros() - clockAt_);
  if (age > 4.0 * TimingEveryMicros) return false;
  samples = double(written_) - (playedAt_ + age * rate_ / 1e6);
  return true;
}

// A reading of the server's clock is asked for now and then, and its reply
// read at a later call: where the sink was then, less what it had taken
// ahead of the device, carried on to the time it is read here. A stream that
// was not playing (waiting for its first samples, or again after running
// dry) is not measured. (libpulse's own carrying-on, pa_stream_get_time,
// never goes back: a first reading taken before the sink started the stream
// held its clock seconds ahead.)
void PulseSoundOut::AskTiming(uint64_t now) {
  if (timing_ && pa_operation_get_state(timing_) != PA_OPERATION_RUNNING) {
    pa_operation_unref(timing_);
    timing_ = nullptr;
    const pa_timing_info* t = pa_stream_get_timing_info(stream_);
    clockPlaying_ = t && t->playing && !t->read_index_corrupt;
    if (clockPlaying_) {
      struct timeval real;
      gettimeofday(&real, nullptr);
      const double age = std::max(0.0, double(real.tv_sec - t->timestamp.tv_sec) * 1e6 +
                                           double(real.tv_usec - t->timestamp.tv_usec));
      playedAt_ = double(t->read_index) / 2 - double(t->sink_usec) * rate_ / 1e6 + age * rate_ / 1e6;
      clockAt_ = now;
    }
  }
  if (timing_ || now - askedTiming_ < TimingEveryMicros) return;
  askedTiming_ = now;
  timing_ = pa_stream_update_timing_info(stream_, nullptr, nullptr);
  loop_->Flush();
}

// Just after a write that filled all the room the server had: what the
// server holds then, full, averaged over seconds, is what the fill is measured
// against (its buffer and its sink's latency, which the sink's lumps make
// jump from one write to the next).
void PulseSoundOut::FullAt(uint64_t now) {
  double unplayed = 0;
  if (!Unplayed(unplayed)) return;
  const double dt = std::min(double(now - lastFull_) / 1e6, 0.2);
  lastFull_ = now;
  if (!full_) {
    full_ = true;
    firstFull_ = now;
    serverFull_ = unplayed;
    return;
  }
  // At first the mean of all so far: a new stream's sink is still settling.
  const double smoothing = std::min(ServerSmoothingSeconds, double(now - firstFull_) / 1e6);
  serverFull_ += dt / (smoothing + dt) * (unplayed - serverFull_);
}

bool PulseSoundOut::Known() const {
  double unplayed = 0;
  return full_ && Unplayed(unplayed);
}

double PulseSoundOut::Fill(const SoundQueue& queue) const {
  double unplayed = 0;
  if (!full_ || !Unplayed(unplayed)) return double(queue.Size());
  return double(queue.Size()) + unplayed - serverFull_;
}

bool PulseSoundOut::PlayedOut(uint64_t, uint64_t) {
  Dispatch();
  if (Failed()) return true;
  if (!draining_) {
    draining_ = true;
    if (pa_operation* op = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(op);
    drain_ = pa_stream_drain(stream_, nullptr, nullptr);
    Dispatch();
  }
  return !drain_ || pa_operation_get_state(drain_) != PA_OPERATION_RUNNING;
}

std::string PulseSoundOut::Figures() {
  std::string latency = "unknown";
  if (!Failed()) {
    if (timing_) pa_operation_unref(timing_);
    if ((timing_ = pa_stream_update_timing_info(stream_, nullptr, nullptr))) {
      WaitFor([](const PulseSoundOut& o) { return pa_operation_get_state(o.timing_) != PA_OPERATION_RUNNING; },
              MostTimingMicros);
      pa_operation_unref(timing_);
      timing_ = nullptr;
      pa_usec_t usec = 0;
      int negative = 0;
      if (pa_stream_get_latency(stream_, &usec, &negative) == 0)
        latency = std::to_string(negative ? 0 : usec / 1000) + " ms";
    }
  }
  char line[160];
  std::snprintf(line, sizeof line, "server buffer %zu samples, writes of %zu at least, server latency %s, underruns %llu",
                buffer_, request_, latency.c_str(), (unsigned long long)underruns_);
  return line;
}
