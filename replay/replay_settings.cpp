#include "replay/replay_settings.h"

#include <dirent.h>
#include <fcntl.h>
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
#include "files/files.h"
#include "pc/params.h"
#include "pc/program.h"
#include "pc/random.h"
#include "replay/recording.h"
#include "pc/trace_file.h"

namespace {
// The settings that name paths; a run that moves into another directory takes
// their relative paths from where it was started.
const char* const PathSettings[] = {"DORVEX_KEYS", "DORVEX_REPLAY_DIR", "DORVEX_TRACE",
                                    "DORVEX_WAV", "DORVEX_RECORD", "DORVEX_SDL_SCREENSHOT"};
std::string startedIn;  // where a replay moved out of, while it is in its own directory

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

// Why DORVEX_REPLAY_DIR, entered, cannot hold a replay ("" when it can): it
// must be the player's own, writable by no one else (no one can plant a link
// or swap a file there), and hold none of the game's files (a replay never
// writes over a register or a setting).
std::string NamedDirProblem() {
  struct stat st;
  if (stat(".", &st) != 0) return std::strerror(errno);
  if (st.st_uid != geteuid()) return "it is not yours";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write it";
  DIR* d = opendir(".");
  if (!d) return std::strerror(errno);
  std::string found;
  while (dirent* e = readdir(d))
    if (IsGameFileName(e->d_name)) found = e->d_name;
  closedir(d);
  if (!found.empty()) return "it holds " + found + ", one of the game's files";
  return "";
}

std::string replayDir;     // a fresh one of our own, removed at the end unless kept
bool keepReplayDir = false;

// The fresh replay directory goes at the end of the run, with what the game wrote in it.
void RemoveReplayDir(int) {
  if (replayDir.empty()) return;
  if (keepReplayDir) {
    std::fprintf(stderr, "the replay directory is kept: %s\n", replayDir.c_str());
    return;
  }
  if (DIR* d = opendir(replayDir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        unlinkat(dirfd(d), e->d_name, 0);
    closedir(d);
  }
  rmdir(replayDir.c_str());
  replayDir.clear();
}

// A replay plays in a private directory of its own (0700): a fresh one,
// removed at the end unless DORVEX_KEEP_REPLAY_DIR=1, or DORVEX_REPLAY_DIR
// (made if missing) when it passes NamedDirProblem.
bool EnterReplayDir(const RecordingHeader& h) {
  std::string dir;
  const char* named = std::getenv("DORVEX_REPLAY_DIR");
  if (named) {
    dir = named;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) dir.clear();
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dorvex-replay-XXXXXX";
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  char cwd[PATH_MAX];
  const std::string from = getcwd(cwd, sizeof cwd) ? cwd : "";
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "cannot make the replay directory %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  startedIn = from;
  if (named) {
    if (const std::string why = NamedDirProblem(); !why.empty()) {
      std::fprintf(stderr, "DORVEX_REPLAY_DIR=%s cannot hold a replay: %s\n", named, why.c_str());
      return false;
    }
  } else {
    replayDir = dir;
    const char* keep = std::getenv("DORVEX_KEEP_REPLAY_DIR");
    keepReplayDir = keep && std::strcmp(keep, "1") == 0;
    AtHalt(RemoveReplayDir);
  }
  for (const auto& [name, bytes] : h.files) {  // each made new, never over an entry
    if (bytes && !WriteWholeFile(name, *bytes, true)) {
      std::fprintf(stderr, "cannot lay out %s in the replay directory %s: %s\n", name.c_str(),
                   dir.c_str(), std::strerror(errno));
      RemoveReplayDir(0);  // the run ends before it starts, not through Halt
      return false;
    }
  }
  std::fprintf(stderr, "replaying in %s\n", getcwd(cwd, sizeof cwd) ? cwd : dir.c_str());
  return true;
}

// Every shot is a new file: a name that is taken refuses the script before the run.
bool ShotsAreNew(const KeyScript& keys) {
  for (const std::string& shot : keys.shotFiles) {
    struct stat st;
    if (lstat(shot.c_str(), &st) == 0) {
      std::fprintf(stderr, "shot:%s: there is already an entry of that name; a shot never writes "
                   "over one\n", shot.c_str());
      return false;
    }
  }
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

namespace {
bool ReadSettings(KeyScript& keys) {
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
    if (!ShotsAreNew(keys)) return false;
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
}  // namespace

bool ReadReplaySettings(KeyScript& keys) {
  if (ReadSettings(keys)) return true;
  RemoveReplayDir(0);  // refused before the run: the caller ends without Halt
  LeaveReplayDir();
  return false;
}

void LeaveReplayDir() {
  if (!startedIn.empty() && chdir(startedIn.c_str()) != 0)
    std::fprintf(stderr, "cannot go back to %s: %s\n", startedIn.c_str(), std::strerror(errno));
  startedIn.clear();
  replayDir.clear();  // removed at Halt, or kept: either way no longer this run's
  keepReplayDir = false;
}
