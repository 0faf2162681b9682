// The MOD player's four operations. Playback runs in the background on the
// host's audio; the program only starts it, sets the channel volumes and stops it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/event_log.h"

// The largest module file read, far above any 4-channel module.
constexpr std::size_t MaxModuleBytes = 64u << 20;

void MusicInit();
void MusicStart(int16_t& result, int device, int rate, int effectsFlag, int endMode,
                const std::string& fileName);
void MusicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4);
void MusicStop();

// The music timeline the renderer plays: what the program asked for, when.
struct MusicEvent {
  enum Kind { Start, Volumes, Stop } kind;
  uint64_t micros;
  uint8_t volumes[4];
};
EventLog<MusicEvent>& MusicLog();
// The music events kept (all of the run while the logs are not bounded).
const std::vector<MusicEvent>& MusicEvents();
bool MusicPlaying();           // started and not stopped since
const char* MusicFilePath();  // resolved path of the module given to MusicStart ("" if none)
int MusicSampleRate();        // the mixing rate MusicStart asked the player for

// MusicStart's look at the module, done by the renderer's side
// (audio/module_check.cpp): the file's path as the game's files are found, and
// 0 when the module loads, else the player's error number.
int CheckModuleFile(const std::string& fileName, std::string& path);
