#include "platform/headless/headless_host.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/screen_shot.h"
#include "platform/headless/wav_write.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/trace_file.h"

namespace {
volatile std::sig_atomic_t quitSignal = 0;
void OnSignal(int) { quitSignal = 1; }

bool ParseSeed(const char* text, uint32_t& seed) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || errno || v < INT32_MIN || v > UINT32_MAX) return false;
  seed = uint32_t(v);
  return true;
}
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
  if (const char* seed = std::getenv("DORVEX_SEED")) {
    uint32_t value;
    if (!ParseSeed(seed, value)) {
      std::fprintf(stderr, "DORVEX_SEED is not a number: \"%s\"\n", seed);
      return false;
    }
    SetSeedOverride(value);
  }
  KeyScript script;
  if (const char* path = std::getenv("DORVEX_KEYS")) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read key script %s\n", path);
      return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      std::fprintf(stderr, "cannot read key script %s\n", path);
      return false;
    }
    script = ParseKeyScript(text);
    if (!script.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", path, script.error.c_str());
      return false;
    }
  }
  host.keys.Load(script);
  if (const char* trace = std::getenv("DORVEX_TRACE")) {
    if (!OpenTraceFile(trace)) {
      std::fprintf(stderr, "cannot write trace %s\n", trace);
      return false;
    }
  }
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
