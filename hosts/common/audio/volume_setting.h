// DORVEX_VOLUME=M,S: the listener's music and speaker levels, each a whole
// percentage from 0 to 100 (unset: 100,100, the game's own mix).
#pragma once
#include <string>

struct Volume {
  int music = 100, speaker = 100;
};

// Reads a setting such as "70,100"; false (and `v` untouched) for anything else.
bool ParseVolume(const std::string& text, Volume& v);
// DORVEX_VOLUME from the environment; a setting that cannot be read is
// reported on standard error and full levels are kept.
Volume VolumeFromEnvironment();
