// Reads a key script from a regular file or a pipe (DORVEX_KEYS=<(...) too),
// parsing it line by line as it comes: never more than MaxKeyScriptBytes, and
// a pipe that stays silent for PipeSilenceMillis is given up on, so nothing
// hangs or fills the memory (a FIFO nobody writes to, /dev/zero).
#pragma once
#include <cstddef>
#include <string>

#include "replay/key_script.h"

constexpr size_t MaxKeyScriptBytes = size_t(64) << 20;
constexpr int PipeSilenceMillis = 5000;

// False with the reason in why when the file cannot be read or is refused;
// a script that reads but does not parse comes back with its error set.
bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& why);
