// Runs the real dorvex headless in a scratch directory and reads back what it
// left: exit code, console output, the trace and the WAV.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct TraceLine {
  uint64_t micros;
  std::string event;  // "Sound 500", "MusicSetVolumes 255 0 0 0", ...
};

struct RunResult {
  int exitCode = -1;
  std::string out, err;
  std::vector<TraceLine> trace;
  std::vector<int16_t> wav;  // 44,100 mono samples a second, when asked for
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& text);

// A fresh directory holding links to the generated data files (so the game
// finds them in its current directory) and the given files.
fs::path MakeScratchDir(const std::string& name, const std::map<std::string, std::string>& files = {});

RunResult RunDorvex(const fs::path& dir, const std::string& keys, bool withWav = false,
                    uint32_t seed = 1, const std::vector<std::string>& args = {});

// The events of a trace that start with one of the prefixes, in order.
std::vector<std::string> Events(const std::vector<TraceLine>& trace,
                                const std::vector<std::string>& prefixes);
// Index of the first line at or after from whose event is exactly event; -1 if none.
int Find(const std::vector<TraceLine>& trace, const std::string& event, size_t from = 0);
// A module of four channels that plays silence, so that only the speaker is heard.
std::string SilentModule();
