// libFuzzer target for the music file: arbitrary bytes as dorvex.mod. Our own
// check of the module's structure runs first; a module it accepts is opened
// and played as the renderer plays it (four contexts of the module player,
// one per channel) for up to MaxFrames frames. Built with address and
// undefined-behaviour sanitizers.
//
// DORVEX_FUZZ_MUSIC_UNCHECKED=1 hands every input to the player unchecked,
// to look for what the player does with modules the check would refuse.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "audio/module_layout.h"
#include "audio/module_stream.h"
#include "tools/fuzz/fuzz_support.h"

namespace {
constexpr int Rate = 8000;        // a low rate: the player's work per frame is the same
constexpr int MaxFrames = 3000;   // a minute of music at the usual 50 frames a second

void Play(ModuleStream& stream) {
  for (int s = 0; s < MaxFrames * (Rate / 50); ++s) stream.Next();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzScratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  static const bool unchecked = std::getenv("DORVEX_FUZZ_MUSIC_UNCHECKED") != nullptr;
  if (unchecked) {
    ModuleStream stream;
    if (stream.OpenUnchecked(bytes, Rate)) Play(stream);
    return 0;
  }
  std::string why;
  const bool whole = CheckModuleLayout(bytes, why);
  EnterFuzzScratch();
  std::ofstream("dorvex.mod", std::ios::binary | std::ios::trunc) << bytes;
  {
    ModuleStream stream;
    const bool opened = stream.Open("dorvex.mod", Rate);
    Check(whole || !opened, "a module the check refused was opened");
    if (opened) Play(stream);
  }
  LeaveFuzzScratch();
  return 0;
}
