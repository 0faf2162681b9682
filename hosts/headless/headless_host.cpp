/*
 * Runs the program without a display, driven by the emulated clock. Keyboard events go to the key
 * feeder, while ClockAdvanced renders sound in chunks, acts on signals and asks for its next
 * wake-up. A renderer exists only once the WAV file is open, so the other methods test renderer_
 * to know whether sound is recorded. Shutdown writes what is left and closes the file.
 */
#include "hosts/headless/headless_host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/renderer.h"
#include "pc/clock.h"
#include "hosts/common/run_host.h"
#include "hosts/common/audio/volume_setting.h"
#include "hosts/common/screen_shot.h"
#include "pc/program.h"
#include "replay/recording.h"

namespace {
volatile std::sig_atomic_t quitSignal = 0;
// The handler only stores the number and wakes the host; ending the run is left to ClockAdvanced,
// outside signal context.
void OnSignal(int signal) {
  quitSignal = signal;
  WakeHostNow();
}

constexpr int WavRate = 44100;
constexpr uint64_t WavChunkMicros = 1000000;  // the WAV is written a second of emulated time at a time

}  // namespace

HeadlessHost::HeadlessHost() {
  keys.takeShot = TakeScriptShot;
  // The reason for the end is noted before Halt, so that it is already known when the run stops
  // with 99.
  keys.scriptEnded = [] {
    std::fprintf(stderr, "key script ended\n");
    NoteRunEnd(RunEnd::ScriptUsedUp);
    Halt(99);
  };
}

void HeadlessHost::KeyboardFoundEmpty() { keys.FoundEmpty(EmulatedMicros()); }
void HeadlessHost::KeyboardFoundKey() { keys.KeyActivity(); }
void HeadlessHost::KeyRead() { keys.KeyActivity(); }
void HeadlessHost::WaitForKey() { keys.DeliverAtOnce(); }

void HeadlessHost::ClockAdvanced(uint64_t nowMicros) {
  // With sound written until 3,000,000, the next chunk is due at 4,000,000; a later call writes
  // everything up to its own time, so no sound is skipped.
  if (renderer_ && nowMicros - writtenUntil_ >= WavChunkMicros) WriteSoundUntil(nowMicros);
  if (quitSignal) {
    const bool interrupt = quitSignal == SIGINT;
    // Cleared first, so that one signal asks for the end only once.
    quitSignal = 0;
    EndFromOutside(interrupt ? RunEnd::Interrupt : RunEnd::Terminate);
  }
  // Nothing to do before the next second of sound is due (or a signal comes).
  WakeHostAt(renderer_ ? writtenUntil_ + WavChunkMicros : UINT64_MAX);
}

bool HeadlessHost::RecordSound(const std::string& path) {
  wavPath_ = path;
  // Opened before the renderer is made: on failure renderer_ stays null and the run goes on
  // without sound.
  if (!wav_.Open(path, WavRate)) return false;
  renderer_ = std::make_unique<AudioRenderer>(WavRate);
  const Volume v = VolumeFromEnvironment();  // full levels unless asked
  if (v.music != 100 || v.speaker != 100) renderer_->SetLevels(v.music / 100.0, v.speaker / 100.0);
  return true;
}

void HeadlessHost::WriteSoundUntil(uint64_t micros) {
  // The buffer is a member so that its memory is reused from chunk to chunk.
  samples_.clear();
  renderer_->RenderUntil(micros, samples_);
  wav_.Write(samples_.data(), samples_.size());
  writtenUntil_ = micros;
}

void HeadlessHost::Shutdown(int) {
  if (!renderer_) return;
  // The last chunk is usually shorter than a second and must come before the ending, which
  // continues from it.
  WriteSoundUntil(EmulatedMicros());
  samples_.clear();
  renderer_->RenderEnding(samples_);  // 5 ms more, falling to zero: no click at the end
  wav_.Write(samples_.data(), samples_.size());
  if (!wav_.Close()) std::fprintf(stderr, "cannot write %s\n", wavPath_.c_str());
}

int RunHeadless() {
  HeadlessHost host;
  RunOptions options;
  options.keys = &host.keys;
  options.open = [&host](KeyScript&) {
    if (const char* wav = std::getenv("DORVEX_WAV"))
      if (!host.RecordSound(wav)) std::fprintf(stderr, "cannot write %s\n", wav);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Also 0 when the WAV could not be opened: that costs the recording, not the run.
    return 0;
  };
  return RunHost(host, options);
}
