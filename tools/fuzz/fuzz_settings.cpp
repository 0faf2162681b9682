// libFuzzer target for the sound setting file: arbitrary bytes as dorvex.cfg,
// read by LoadSoundSettings. Built with address and undefined-behaviour
// sanitizers. The file is never asked about or rewritten (it opened), and the
// music is on exactly when its second line is "on", worked out here on its own:
// a line ends at CR LF, CR or LF, Ctrl-Z ends the file, a line keeps at most
// 255 characters.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "game/core/state.h"
#include "pc/music.h"
#include "game/sound/sound_state.h"
#include "tools/fuzz/fuzz_support.h"

namespace {
// One line from text at `at` into line; false at the end of the text.
bool NextLine(const std::string& text, size_t& at, std::string& line) {
  constexpr char CtrlZ = 0x1A;
  line.clear();
  if (at >= text.size() || text[at] == CtrlZ) return false;
  for (; at < text.size() && text[at] != '\r' && text[at] != '\n' && text[at] != CtrlZ; ++at)
    if (line.size() < 255) line += text[at];
  if (at == text.size() || text[at] == CtrlZ) return true;
  const bool cr = text[at++] == '\r';  // CR, LF or CR LF ends the line
  if (cr && at < text.size() && text[at] == '\n') ++at;
  return true;
}

// The second line of the text, "" when there is none.
std::string SecondLine(const std::string& text) {
  size_t at = 0;
  std::string line;
  NextLine(text, at, line);
  NextLine(text, at, line);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzScratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  EnterFuzzScratch();
  std::ofstream("dorvex.cfg", std::ios::binary | std::ios::trunc) << file;
  LoadSoundSettings();
  std::ifstream in("dorvex.cfg", std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), {});
  LeaveFuzzScratch();
  Check(after == file, "the file was rewritten");
  Check(SoundState == (SecondLine(file) == "on" ? 1 : 0), "sound state");
  if (SoundState == 1) MusicStop();
  return 0;
}
