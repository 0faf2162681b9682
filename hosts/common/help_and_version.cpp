/*
 * Answers the two parameters that print something and end the run, by scanning the command line
 * for an exact match and writing to standard output.
 */
#include "hosts/common/help_and_version.h"

#include <cstdio>
#include <cstring>

#ifndef DORVEX_VERSION
// Used only when the build defines no version of its own.
#define DORVEX_VERSION "unknown"
#endif

namespace {
const char HelpText[] =
    "Usage: dorvex [v N] [h] [e]\n"
    "An arithmetic tile game: walk the figure to the tile that answers the question.\n"
    "\n"
    "  v N        pause per worn-down tile in tenths of a second (default 2)\n"
    "  h          every game on a 10 x 10 floor that never grows\n"
    "  e          no idle animation\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Options are whole lower-case parameters; any other parameter is ignored.\n"
    "\n"
    "The sound setting (dorvex.cfg) and the player list (DORVEX.dat) are kept in\n"
    "$XDG_DATA_HOME/dorvex (by default ~/.local/share/dorvex); DORVEX_DIR=DIR plays\n"
    "in DIR, DORVEX_DIR=. in the current directory, as the DOS game did. Runs with\n"
    "DORVEX_HEADLESS=1 or a key script (DORVEX_KEYS) play in the current directory.\n"
    "More in the manual: man dorvex\n";
}  // namespace

bool AnswerHelpOrVersion(int argc, char** argv) {
  // Starts at 1 to pass over the program's name. The first match wins and ends the scan: "h
  // --version --help" prints just the version, while "--Help" matches nothing and gives false.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(HelpText, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("dorvex %s\n", DORVEX_VERSION);
      return true;
    }
  }
  return false;
}
