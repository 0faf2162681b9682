/*
 * Lists the options for the frontend and turns their current values into command-line arguments
 * and the clear view setting. Values are read through the caller's function, so nothing is stored
 * here.
 */
#include "hosts/libretro/core_options.h"

#include <libretro.h>

#include <cstring>

namespace {
// In each list the first value is the frontend's default, which is why 2 comes before 0.
const retro_variable Variables[] = {
    {"dorvex_thin_delay", "Pause per thinned tile, tenths of a second (at the next start); 2|0|1|3|4|5|6|7|8|9|10"},
    {"dorvex_fixed_floor", "Floor fixed at 10 x 10 (at the next start); off|on"},
    {"dorvex_idle", "Idle animation (at the next start); on|off"},
    {"dorvex_view", "Clear view: the floor's numbers and the figure in black or white; off|on"},
    {nullptr, nullptr},
};

// A null value matches nothing, so an option without a value adds no argument.
bool Is(const char* value, const char* wanted) { return value && std::strcmp(value, wanted) == 0; }
}  // namespace

const retro_variable* CoreVariables() { return Variables; }

std::vector<std::string> GameArguments(const std::function<const char*(const char*)>& value) {
  std::vector<std::string> args;
  const char* delay = value("dorvex_thin_delay");
  // The default 2 is left out; "5" gives the two arguments "v" and "5".
  if (delay && !Is(delay, "2")) args.insert(args.end(), {"v", delay});
  if (Is(value("dorvex_fixed_floor"), "on")) args.push_back("h");
  if (Is(value("dorvex_idle"), "off")) args.push_back("e");
  return args;
}

std::optional<bool> ClearViewOption(const std::function<const char*(const char*)>& value) {
  const char* view = value("dorvex_view");
  if (Is(view, "on")) return true;
  if (Is(view, "off")) return false;
  return std::nullopt;
}
