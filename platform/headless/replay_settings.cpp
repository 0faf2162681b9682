/*
 * Turns three environment variables into replay state in a fixed order: seed, key script, trace.
 * An unset variable is skipped. The first that fails ends the sequence, so a bad seed or script
 * leaves the trace unopened.
 */
#include "platform/headless/replay_settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/random.h"
#include "platform/trace_file.h"

namespace {
bool ParseSeed(const char* text, uint32_t& seed) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  // Empty text needs its own test, because strtoll then stops at the terminator and reports no
  // error. Signed and unsigned spellings both pass: -1 and 4294967295 give the same seed.
  if (!*text || *end || errno || v < INT32_MIN || v > UINT32_MAX) return false;
  seed = uint32_t(v);
  return true;
}

// Through stdio, whose read errors (a directory, say) come back as a result,
// not as an exception.
bool ReadFile(const char* path, std::string& text) {
  std::FILE* fp = std::fopen(path, "rb");
  if (!fp) return false;
  char buffer[4096];
  text.clear();
  while (size_t n = std::fread(buffer, 1, sizeof buffer, fp)) text.append(buffer, n);
  // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must be
  // asked before fclose.
  const bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}
}  // namespace

bool ReadReplaySettings(KeyScript& keys) {
  if (const char* seed = std::getenv("DORVEX_SEED")) {
    uint32_t value;
    if (!ParseSeed(seed, value)) {
      std::fprintf(stderr, "DORVEX_SEED is not a number: \"%s\"\n", seed);
      return false;
    }
    SetSeedOverride(value);
  }
  keys = KeyScript{};
  if (const char* path = std::getenv("DORVEX_KEYS")) {
    std::string text;
    if (!ReadFile(path, text)) {
      std::fprintf(stderr, "cannot read key script %s\n", path);
      return false;
    }
    keys = ParseKeyScript(text);
    if (!keys.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", path, keys.error.c_str());
      return false;
    }
  }
  if (const char* trace = std::getenv("DORVEX_TRACE")) {
    if (!OpenTraceFile(trace)) {
      std::fprintf(stderr, "cannot write trace %s\n", trace);
      return false;
    }
  }
  return true;
}
