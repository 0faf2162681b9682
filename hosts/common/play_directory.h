// Where the game plays: the directory whose dorvex.cfg and DORVEX.dat it reads
// and writes. The DOS program used the current directory; an installed game
// keeps its files in one place wherever it is started from:
//   DORVEX_DIR=DIR                plays in DIR ("." the current directory)
//   DORVEX_HEADLESS=1, DORVEX_KEYS  a run driven by a tool or a key script:
//                                 the current directory, as in DOS
//   otherwise                     $XDG_DATA_HOME/dorvex, by default
//                                 ~/.local/share/dorvex
// A directory that is missing is made (its new parents too, private to the user).
#pragma once
#include <string>

struct PlaySettings {
  const char* dir = nullptr;          // DORVEX_DIR
  const char* headless = nullptr;     // DORVEX_HEADLESS
  const char* keys = nullptr;         // DORVEX_KEYS
  const char* xdgDataHome = nullptr;  // XDG_DATA_HOME
  const char* home = nullptr;         // HOME, else the user's home from the password file
};

PlaySettings PlaySettingsFromEnvironment();

// The directory the settings choose: "." for the current one, "" when none can
// be named (no home directory known).
std::string PlayDirectoryFor(const PlaySettings& settings);

// Chooses, makes and enters the play directory. The path settings of the run
// (key script, trace, sound, recording, shots) keep meaning the paths they
// named from where the game was started. False, with the reason on standard
// error, when it cannot be made or entered.
bool EnterPlayDirectory();
