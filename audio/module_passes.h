// Modules whose song is known to repeat exactly, pass after pass, and to
// come back exactly when libxmp jumps to the start of one of its orders
// (from the second frame played there on; the first may differ by the
// previous notes' fade). For such a module the stream can leave a silenced
// song unplayed and find its place again in a few milliseconds when it is
// heard again. Every other module is played through, frame by frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ModulePass {
  uint64_t fingerprint;  // ModuleFingerprint of the module's bytes
  int rate;              // the player's rate the figures hold for
  int frameSamples;      // every frame of the song is this long
  int frames;            // one pass of the song, in frames
  std::vector<int> orderStarts;  // the frame at which each order of the song starts
};

uint64_t ModuleFingerprint(const std::string& module);
// The pass of a known module at this rate, or nullptr.
const ModulePass* KnownModulePass(uint64_t fingerprint, int rate);
