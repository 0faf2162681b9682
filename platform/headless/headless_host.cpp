/*
 * Runs the program without a window or audio device, feeding it scripted keys through the keyboard
 * hooks. RunHeadless reads the settings, installs the signal handlers and sets the host before it
 * starts the program. Shutdown renders the sound of the whole run, from time 0 to the current
 * emulated time, if a WAV path was given.
 */
#include "platform/headless/headless_host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/replay_settings.h"
#include "platform/headless/screen_shot.h"
#include "platform/headless/wav_write.h"
#include "platform/program.h"

namespace {
// Little is allowed inside a signal handler, so it only sets this flag, and ClockAdvanced acts on
// it when the emulated clock next moves.
volatile std::sig_atomic_t quitSignal = 0;
void OnSignal(int) { quitSignal = 1; }

}  // namespace

HeadlessHost::HeadlessHost() {
  keys.takeShot = [](const std::string& file) {
    if (!WriteScreenShot(file)) std::fprintf(stderr, "cannot write screenshot %s\n", file.c_str());
  };
  keys.scriptEnded = [] {
    std::fprintf(stderr, "key script ended\n");
    Halt(99);
  };
}

void HeadlessHost::KeyboardFoundEmpty() { keys.FoundEmpty(EmulatedMicros()); }
void HeadlessHost::KeyboardFoundKey() { keys.KeyActivity(); }
void HeadlessHost::KeyRead() { keys.KeyActivity(); }
void HeadlessHost::WaitForKey() { keys.DeliverAtOnce(); }

void HeadlessHost::ClockAdvanced(uint64_t) {
  if (quitSignal) {
    // Cleared first, so that clock advances during the quit do not start it again.
    quitSignal = 0;
    EndLikeQuitItem();
  }
}

void HeadlessHost::Shutdown(int) {
  if (wavPath.empty()) return;
  std::vector<int16_t> samples;
  AudioRenderer renderer(44100);
  renderer.RenderUntil(EmulatedMicros(), samples);
  if (!WriteWav(wavPath, 44100, samples)) std::fprintf(stderr, "cannot write %s\n", wavPath.c_str());
}

bool ConfigureFromEnvironment(HeadlessHost& host) {
  KeyScript script;
  if (!ReadReplaySettings(script)) return false;
  host.keys.Load(script);
  if (const char* wav = std::getenv("DORVEX_WAV")) host.wavPath = wav;
  return true;
}

int RunHeadless() {
  static HeadlessHost host;
  if (!ConfigureFromEnvironment(host)) return 98;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  SetHost(&host);
  RunProgram();
  Halt(0);
}
