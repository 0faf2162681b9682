// Runs the real dorvex, headless or in a window on SDL's dummy drivers, with a
// key script and whatever settings a recording test needs, and reads back
// what the run left.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "scenario/sound/scenario.h"

struct Outputs {
  int exitCode = -1;
  std::string err, trace, wav, recording;
};

enum class HostKind { Headless, Window };

// Starts dorvex in dir with the settings (NAME=value); its output goes to out.txt and err.txt.
pid_t StartDorvex(const fs::path& dir, HostKind host, const std::map<std::string, std::string>& env,
                  const std::vector<std::string>& args = {});
int WaitDorvex(pid_t pid);
// Starts, waits, and reads trace.txt, out.wav and rec.txt where the settings named them.
Outputs RunDorvexWith(const fs::path& dir, HostKind host, const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& args = {});
Outputs ReadOutputs(const fs::path& dir, int exitCode);

// The standard settings: the script, a trace, a WAV and a recording, all in dir.
std::map<std::string, std::string> Recorded(const std::string& keysFile);
// Replays a recording (written to dir as replay.keys) with the standard settings
// and the extra ones over them.
Outputs Replay(const fs::path& dir, const std::string& recording, const std::map<std::string, std::string>& extra = {},
               const std::vector<std::string>& args = {}, HostKind host = HostKind::Headless);

// A copy of a key script with shot:FILE before its n-th key (0-based), for each (n, FILE).
std::string ScriptWithShots(const std::string& script, const std::map<int, std::string>& shots);
// The same for a recording, whose keys stand one moment a line: the shot goes
// before the line of the key.
std::string RecordingWithShots(const std::string& recording, const std::map<int, std::string>& shots);
// The keys of a key script or a recording.
int CountKeys(const std::string& script);
