// The one start-up of every host. In this order: the machine, the files, the
// replay and the game put back as the process started them; the replay
// settings read (DORVEX_SEED, DORVEX_KEYS, DORVEX_TRACE, DORVEX_RECORD, a
// recording's files and directory) and DORVEX_VIEW; the host's own set-up; the key script
// into the host's feeder; the sound logs bounded; the host installed; the
// program run until it halts. Each host says only what it does differently.
#pragma once
#include <functional>

#include "pc/host.h"
#include "replay/key_feeder.h"
#include "replay/key_script.h"

struct RunOptions {
  // The feeder that types the key script, or none.
  KeyFeeder* keys = nullptr;
  // After the settings, with the script before the feeder gets it: the host's
  // window, audio device, encoder, signal handlers. 0 goes on; any other value
  // ends the run with that exit code before the program starts.
  std::function<int(KeyScript& script)> open;
  // The host is installed and the program starts next (a pacer's time 0).
  std::function<void()> start;
  // The program has ended (its trace, files and the host's Shutdown done):
  // the exit code of the run, from the program's.
  std::function<int(int code)> end;
  // A setting could not be used: the run ends with 98 before it started.
  std::function<void()> refused;
};

// Runs the program once in this process and returns its exit code, back in the
// directory it started in; a host may call it again, with a host object made
// anew, for another run.
int RunHost(Host& host, const RunOptions& options);

// Puts every room back as the process started it: what RunHost does first.
// The command line and the installed data directory a host set stay.
void ResetRooms();
