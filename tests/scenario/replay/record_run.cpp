/*
 * Runs the game as a child process in a given directory, gathers what it left there, and edits key
 * scripts so that screen shots fall before chosen keys. StartDorvex forks and returns at once,
 * WaitDorvex turns the end into a number and ReadOutputs loads the files; RunDorvexWith chains the
 * three, and Replay first puts the recording on disk. A caller that must act on a live run takes
 * these steps itself and has to clear old outputs beforehand. The script helpers share one
 * numbering from 0, in which a token counts as a key if ParseKeyToken accepts it.
 */
#include "record_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "replay/key_script.h"

pid_t StartDorvex(const fs::path& dir, HostKind host, const std::map<std::string, std::string>& env,
                  const std::vector<std::string>& args) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // 95 here and 94 after a failed execv mark a child that never became the game. _exit ends it
  // without running the test program's exit handlers a second time.
  if (chdir(dir.c_str()) != 0) _exit(95);
  const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  // Settings inherited from the calling shell would change the run, so they go first. The env map
  // is applied last and can put any of them back or override the SDL drivers.
  for (const char* name : {"DORVEX_HEADLESS", "DORVEX_SEED", "DORVEX_KEYS", "DORVEX_TRACE", "DORVEX_WAV",
                           "DORVEX_RECORD", "DORVEX_REPLAY_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
    unsetenv(name);
  if (host == HostKind::Headless) {
    setenv("DORVEX_HEADLESS", "1", 1);
  } else {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> store{DORVEX_BINARY};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into the strings of store, so store must be complete before this loop and
  // stay unchanged until execv.
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(DORVEX_BINARY, argv.data());
  _exit(94);
}

int WaitDorvex(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 stands for a child ended by a signal, which has no exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Outputs ReadOutputs(const fs::path& dir, int exitCode) {
  Outputs o;
  o.exitCode = exitCode;
  o.err = ReadFile(dir / "err.txt");
  o.trace = ReadFile(dir / "trace.txt");
  o.wav = ReadFile(dir / "out.wav");
  o.recording = ReadFile(dir / "rec.txt");
  return o;
}

Outputs RunDorvexWith(const fs::path& dir, HostKind host, const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& args) {
  // A run that fails early may write none of these, and leftovers of an earlier run would then
  // pass for its own.
  for (const char* f : {"trace.txt", "out.wav", "rec.txt"}) fs::remove(dir / f);
  return ReadOutputs(dir, WaitDorvex(StartDorvex(dir, host, env, args)));
}

std::map<std::string, std::string> Recorded(const std::string& keysFile) {
  return {{"DORVEX_KEYS", keysFile},
          {"DORVEX_TRACE", "trace.txt"},
          {"DORVEX_WAV", "out.wav"},
          {"DORVEX_RECORD", "rec.txt"}};
}

Outputs Replay(const fs::path& dir, const std::string& recording, const std::map<std::string, std::string>& extra,
               const std::vector<std::string>& args, HostKind host) {
  WriteFile(dir / "replay.keys", recording);
  std::map<std::string, std::string> env = Recorded("replay.keys");
  for (const auto& [k, v] : extra) env[k] = v;
  return RunDorvexWith(dir, host, env, args);
}

namespace {
bool IsKey(const std::string& token) {
  ScriptKey key;
  return ParseKeyToken(token, key);
}
}  // namespace

std::string RecordingWithShots(const std::string& recording, const std::map<int, std::string>& shots) {
  std::istringstream lines(recording);
  std::string line, out;
  int keys = 0;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line.substr(0, line.find('#')));
    std::string token;
    std::vector<std::string> parts;
    while (tokens >> token) parts.push_back(token);
    if (parts.empty() || parts[0][0] != '@') {
      out += line + "\n";
      continue;
    }
    // A shot goes before the stamp of the line that holds the key.
    std::string before;
    // parts[0] is the stamp, so keys start at 1. If a line holds keys 1 and 2 and the shot is for
    // key 2, it lands above the whole line and so before key 1 as well.
    for (size_t i = 1; i < parts.size(); ++i)
      if (IsKey(parts[i])) {
        if (auto s = shots.find(keys); s != shots.end()) before += "shot:" + s->second + "\n";
        ++keys;
      }
    out += before + line + "\n";
  }
  return out;
}

std::string ScriptWithShots(const std::string& script, const std::map<int, std::string>& shots) {
  std::istringstream tokens(script);
  std::string token, out;
  int keys = 0;
  while (tokens >> token) {
    if (IsKey(token)) {
      if (auto s = shots.find(keys); s != shots.end()) out += "shot:" + s->second + "\n";
      ++keys;
    }
    out += token + "\n";
  }
  return out;
}

int CountKeys(const std::string& script) {
  std::istringstream lines(script);
  std::string line, token;
  int n = 0;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line.substr(0, line.find('#')));
    while (tokens >> token) n += IsKey(token);
  }
  return n;
}
