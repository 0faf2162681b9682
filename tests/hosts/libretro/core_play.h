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

// Runs the real dorvex headless in dir with the script, seed 7 and a recording;
// its exit code.
int PlayHeadless(const std::filesystem::path& dir, const ScriptRun& run);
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

// Plays the plan through a loaded core; the frames of the shots by file name.
// Stops once the core asked to shut down and `tailFrames` more have run (with
// none: once the last key is typed), or after maxFrames.
std::map<std::string, std::vector<uint32_t>> PlayThroughCore(RetroFrontend& f, const std::vector<PlannedKey>& plan,
                                                             uint64_t maxFrames, int tailFrames = 2);

uint64_t FrameEndMicros(uint64_t frame);
std::string ReadFile(const std::filesystem::path& path);
// The PNG as XRGB8888 pixels (empty when it cannot be read).
std::vector<uint32_t> ReadPngPixels(const std::filesystem::path& path);
// The player file of a directory under whichever case it was written.
std::string PlayerFileIn(const std::filesystem::path& dir);
