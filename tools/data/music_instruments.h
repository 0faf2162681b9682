// The synthesised instruments of the background music. Melodic samples are
// tuned so that the tracker note C-2 sounds as middle C (one cycle of the
// fundamental is 32 samples at the C-2 playback rate, finetune +1).
#pragma once
#include "mod_file.h"

namespace music {

// Sample numbers as the patterns use them.
enum Instrument { Vibes = 1, PadMajor, PadMinor, Bass, Kick, Snare, HiHat, Crash, InstrumentCount = Crash };

std::vector<mod::Sample> MakeInstruments();

}  // namespace music
