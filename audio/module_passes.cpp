#include "audio/module_passes.h"

namespace {
// The game's own dorvex.mod at 14,000 Hz: 12 orders of 64 rows at speed 6,
// 50 frames a second. Checked frame for frame against continuous play by
// tests/audio/module_seek_test.cpp; a change to the composed music shows
// there first.
const ModulePass KnownPasses[] = {
    {0xecc55000fab8a696ull, 14000, 280, 4608, {0, 384, 768, 1152, 1536, 1920, 2304, 2688, 3072, 3456, 3840, 4224}},
};
}  // namespace

// FNV-1a, 64 bits.
uint64_t ModuleFingerprint(const std::string& module) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : module) h = (h ^ c) * 1099511628211ull;
  return h;
}

const ModulePass* KnownModulePass(uint64_t fingerprint, int rate) {
  for (const ModulePass& p : KnownPasses)
    if (p.fingerprint == fingerprint && p.rate == rate) return &p;
  return nullptr;
}
