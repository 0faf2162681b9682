// The MOD player's four operations. Playback runs in the background on the
// host's audio; the program only starts it, sets the channel volumes and stops it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The largest module file read, far above any 4-channel module.
constexpr std::size_t MaxModuleBytes = 64u << 20;

void MusicInit();
void MusicStart(int16_t& result, int device, int rate, int effectsFlag, int endMode,
                const std::string& fileName);
void MusicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4);
void MusicStop();
