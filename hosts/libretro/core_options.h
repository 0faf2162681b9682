// The core's options (libretro variables): the game's own command-line
// settings "v", "h" and "e", taken at the start of the game.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct retro_variable;

// The variables for RETRO_ENVIRONMENT_SET_VARIABLES, ended by a null key.
const retro_variable* CoreVariables();

// The game's command line from the options' values (`value` gives a key's
// value, or null when the frontend has none: the default).
std::vector<std::string> GameArguments(const std::function<const char*(const char*)>& value);
