// Plays a key script through the core as the headless host plays it: the
// headless run's recording says at which emulated moment each key entered,
// and the frontend types it at the first frame boundary from then on, through
// the core's keyboard callback. The frame shown at that boundary is the
// script's shot before the key.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "replay/key_script.h"
#include "retro_frontend.h"

struct ScriptRun {
  std::string name, gameArgs, soundSetting, keys;  // soundSetting: "on", "off" or "" (the question)
};

struct PlannedKey {
  ScriptKey key;
  uint64_t micros;                 // when it entered the buffer in the headless run
  std::vector<std::string> shots;  // the script's shots just before it
};

// Runs the real dorvex headless in dir with the script, seed 7, a recording
// (run.keys) and a trace (trace.txt), more settings in `environment` ("NAME=value ...");
// its exit code.
int PlayHeadless(const std::filesystem::path& dir, const ScriptRun& run, const std::string& environment = "");
// The keys of the script with the moments of the recording; empty when they disagree.
std::vector<PlannedKey> PlanKeys(const std::string& script, const std::string& recording);
// The core's options for the game's command line ("v 0 e", "h").
std::map<std::string, std::string> OptionsFor(const std::string& gameArgs);
// RetroArch's key event for a script's keystroke: key code, character, modifiers.
struct RetroKey {
  unsigned keycode;
  uint32_t character;
  uint16_t modifiers;
};
bool RetroKeyFor(ScriptKey key, RetroKey& out);

using Shots = std::map<std::string, std::vector<uint32_t>>;

// Types plan[from, to) through a loaded core, each key at the first frame
// boundary at or after its moment and never closer to the key before it than
// in the headless run, and returns at the boundary where plan[to] is due (with
// to the plan's size: once the frame after the last key has run). The frames
// of the shots before the keys typed go into `shots` by file name.
void PlayKeys(RetroFrontend& f, const std::vector<PlannedKey>& plan, size_t from, size_t to, Shots& shots,
              uint64_t maxFrames = 60 * 60 * 10);
// Where the plan's first key of that name is (the plan's size when none is).
size_t KeyIndex(const std::vector<PlannedKey>& plan, const std::string& shotBefore);

// Plays the plan through a loaded core; the frames of the shots by file name.
// Stops once the core asked to shut down and `tailFrames` more have run (with
// none: once the last key is typed), or after maxFrames.
Shots PlayThroughCore(RetroFrontend& f, const std::vector<PlannedKey>& plan, uint64_t maxFrames, int tailFrames = 2);

uint64_t FrameEndMicros(uint64_t frame);
std::string ReadFile(const std::filesystem::path& path);
// The PNG as XRGB8888 pixels (empty when it cannot be read).
std::vector<uint32_t> ReadPngPixels(const std::filesystem::path& path);
// The keys the program read, in order, from a trace file.
std::vector<std::string> ReadKeysOfTrace(const std::filesystem::path& path);
// The player file of a directory under whichever case it was written.
std::string PlayerFileIn(const std::filesystem::path& dir);
