// The sound setting, its file and the sound state.
#pragma once
#include <cstdint>

// 0 no music, speaker on; 1 music, speaker on; 2 music silenced, speaker off;
// 3 no music, speaker off.
extern int16_t SoundState;

void LoadSoundSettings();
void ToggleSound();
void ResetSoundSettings();  // SoundState and the settings file as the program starts
