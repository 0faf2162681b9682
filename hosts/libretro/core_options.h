// The core's options (libretro variables): the game's own command-line
// settings "v", "h" and "e", taken at the start of the game, and the clear
// view, which only changes how the screen is shown and so applies at once.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct retro_variable;

// The variables for RETRO_ENVIRONMENT_SET_VARIABLES, ended by a null key.
const retro_variable* CoreVariables();

// The game's command line from the options' values (`value` gives a key's
// value, or null when the frontend has none: the default).
std::vector<std::string> GameArguments(const std::function<const char*(const char*)>& value);

// The clear view as the option sets it; none when the frontend has no value
// (DORVEX_VIEW then holds).
std::optional<bool> ClearViewOption(const std::function<const char*(const char*)>& value);
