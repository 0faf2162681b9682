// The settings every host takes from the environment for replays and records:
// DORVEX_SEED (the seed), DORVEX_KEYS (a key script or a recording),
// DORVEX_REPLAY_DIR (where a recording is replayed), DORVEX_TRACE and
// DORVEX_RECORD (a recording of this run).
#pragma once
#include "replay/key_script.h"

// Applies the seed, reads the script and opens the trace; a recording also
// brings its seed and command line and is replayed in a directory made from
// its starting files (a scratch one unless DORVEX_REPLAY_DIR names one), which
// becomes the current directory, the outputs named by relative paths staying
// where they were meant. False, with the reason on standard error, for a
// setting that cannot be used (the caller ends with 98 before the game starts).
bool ReadReplaySettings(KeyScript& keys);

// Makes the relative paths the settings name absolute, from the current
// directory, before the run moves to another one.
void AnchorPathSettings();

// Back to the directory a replay was started in, if it moved into one of its
// own; the replay directory is forgotten (Halt has removed it, unless kept).
void LeaveReplayDir();
