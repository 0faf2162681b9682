#include "replay/replay_settings.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "replay/key_script_file.h"
#include "pc/params.h"
#include "pc/random.h"
#include "replay/recording.h"
#include "pc/trace_file.h"

namespace {
// The settings that name paths; a run that moves into another directory takes
// their relative paths from where it was started.
const char* const PathSettings[] = {"DORVEX_KEYS", "DORVEX_REPLAY_DIR", "DORVEX_TRACE",
                                    "DORVEX_WAV", "DORVEX_RECORD", "DORVEX_SDL_SCREENSHOT"};

bool ParseSeed(const char* text, uint32_t& seed) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || errno || v < INT32_MIN || v > UINT32_MAX) return false;
  seed = uint32_t(v);
  return true;
}

std::string startDir;  // where the run was started, once it has moved away

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  if (!startDir.empty()) return startDir + "/" + path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return "\"" + text + "\"";
}

// The recorded seed and command line; a different one given is refused.
bool TakeRecordedSettings(const RecordingHeader& h, std::optional<uint32_t> givenSeed) {
  if (!h.seed) {
    std::fprintf(stderr, "the recording names no seed\n");
    return false;
  }
  if (givenSeed && *givenSeed != *h.seed) {
    std::fprintf(stderr, "DORVEX_SEED=%u differs from the recording's seed %u\n", *givenSeed, *h.seed);
    return false;
  }
  SetSeedOverride(*h.seed);
  std::vector<std::string> given;
  for (int i = 1; i <= ParamCount(); ++i) given.push_back(ParamStr(i));
  if (!given.empty() && given != h.args) {
    std::fprintf(stderr, "the command line %s differs from the recording's %s\n", Joined(given).c_str(),
                 Joined(h.args).c_str());
    return false;
  }
  SetParams(h.args);
  return true;
}

// Removes every spelling of name in the current directory, so the one written
// next is the one the game finds.
bool RemoveSpellings(const std::string& name) {
  DIR* d = opendir(".");
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d))
    if (strcasecmp(e->d_name, name.c_str()) == 0 && unlink(e->d_name) != 0) ok = false;
  closedir(d);
  return ok;
}

bool EnterReplayDir(const RecordingHeader& h) {
  std::string dir;
  if (const char* named = std::getenv("DORVEX_REPLAY_DIR")) {
    dir = named;
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) dir.clear();
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dorvex-replay-XXXXXX";
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "cannot make the replay directory %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  for (const auto& [name, bytes] : h.files) {
    bool ok = RemoveSpellings(name);
    if (ok && bytes) ok = bool(std::ofstream(name, std::ios::binary) << *bytes);
    if (!ok) {
      std::fprintf(stderr, "cannot lay out %s in the replay directory %s\n", name.c_str(), dir.c_str());
      return false;
    }
  }
  char cwd[PATH_MAX];
  std::fprintf(stderr, "replaying in %s\n", getcwd(cwd, sizeof cwd) ? cwd : dir.c_str());
  return true;
}

bool PrepareReplay(KeyScript& keys, std::optional<uint32_t> givenSeed) {
  if (!TakeRecordedSettings(keys.header, givenSeed)) return false;
  AnchorPathSettings();
  return EnterReplayDir(keys.header);
}
}  // namespace

void AnchorPathSettings() {
  for (const char* name : PathSettings)
    if (const char* path = std::getenv(name)) setenv(name, Absolute(path).c_str(), 1);
  char cwd[PATH_MAX];
  if (startDir.empty() && getcwd(cwd, sizeof cwd)) startDir = cwd;
}

bool ReadReplaySettings(KeyScript& keys) {
  std::optional<uint32_t> seed;
  if (const char* text = std::getenv("DORVEX_SEED")) {
    uint32_t value;
    if (!ParseSeed(text, value)) {
      std::fprintf(stderr, "DORVEX_SEED is not a number: \"%s\"\n", text);
      return false;
    }
    seed = value;
    SetSeedOverride(value);
  }
  keys = KeyScript{};
  if (const char* path = std::getenv("DORVEX_KEYS")) {
    std::string why;
    if (!ReadKeyScriptFile(path, keys, why)) {
      std::fprintf(stderr, "cannot read key script %s: %s\n", path, why.c_str());
      return false;
    }
    if (!keys.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", path, keys.error.c_str());
      return false;
    }
    for (std::string& shot : keys.shotFiles) shot = Absolute(shot);
    if (keys.header.version != 0 && !PrepareReplay(keys, seed)) return false;
  }
  if (const char* trace = std::getenv("DORVEX_TRACE")) {
    if (!OpenTraceFile(trace)) {
      std::fprintf(stderr, "cannot write trace %s\n", trace);
      return false;
    }
  }
  if (const char* record = std::getenv("DORVEX_RECORD")) {
    if (!SeedOverridden()) SetSeedOverride(TimeOfDaySeed());
    if (!StartRecording(record, SeedOverride())) {
      std::fprintf(stderr, "cannot write recording %s\n", record);
      return false;
    }
  }
  return true;
}
