// The settings both hosts take from the environment for replays:
// DORVEX_SEED (the seed), DORVEX_KEYS (a key script) and DORVEX_TRACE.
#pragma once
#include "platform/headless/key_script.h"

// Applies the seed, parses the script into keys and opens the trace; false,
// with the reason on standard error, for a setting that cannot be used (the
// caller ends with 98 before the game starts).
bool ReadReplaySettings(KeyScript& keys);
