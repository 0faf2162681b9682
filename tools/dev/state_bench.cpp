// What loading a state of the libretro core costs. A state is the game's
// recording so far, and loading it plays the recording again from the start,
// so the cost grows with the time played. For each length asked (minutes of
// emulated time, 1 10 60 unless given), this plays a game in the core with the
// music on and a move every half second, takes a state, and times loading it
// (best of three); the frame after the loaded state is checked against the
// frame after the moment.
//   build/tools/state_bench [CORE] [MINUTES...]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "retro_frontend.h"

namespace fs = std::filesystem;

namespace {
constexpr uint64_t FramesPerMinute = 60 * 60;

// The start of a game: the title skipped, a name, yes, level one.
struct Press {
  unsigned keycode;
  uint32_t character;
  uint16_t modifiers;
};
const Press Start[] = {{RETROK_SPACE, ' ', 0},   {RETROK_b, 'B', RETROKMOD_SHIFT}, {RETROK_o, 'o', 0},
                       {RETROK_b, 'b', 0},       {RETROK_RETURN, 13, 0},           {RETROK_y, 'y', 0},
                       {RETROK_RETURN, 13, 0},   {RETROK_1, '1', 0}};
const unsigned Moves[] = {RETROK_RIGHT, RETROK_DOWN, RETROK_LEFT, RETROK_UP, RETROK_RETURN};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

int Measure(const std::string& core, const fs::path& dir, uint64_t minutes) {
  fs::remove_all(dir);
  fs::create_directories(dir / "dorvex");
  std::ofstream(dir / "dorvex" / "dorvex.cfg") << "sound=\r\non\r\n";
  RetroFrontend f(core);
  if (!f.Opened()) {
    std::fprintf(stderr, "state_bench: %s\n", f.Error().c_str());
    return 1;
  }
  f.saveDir = dir.string();
  if (!f.Load()) return 1;
  const uint64_t frames = minutes * FramesPerMinute;
  size_t keys = 0;
  const auto playStart = std::chrono::steady_clock::now();
  for (uint64_t n = 0; n < frames && !f.shutdownAsked; ++n) {
    if (n % 30 == 0 && n >= 120) {  // every half second, once the title has run
      const size_t i = n / 30 - 4;
      if (i < std::size(Start)) f.Key(Start[i].keycode, Start[i].character, Start[i].modifiers);
      else f.Key(Moves[(i - std::size(Start)) % std::size(Moves)], 0, RETROKMOD_NUMLOCK);
      ++keys;
    }
    f.Run();
    f.sound.clear();  // the frontend keeps every sample otherwise: 635 MB in an hour
  }
  const double played = Seconds(std::chrono::steady_clock::now() - playStart);
  if (f.shutdownAsked) {
    std::fprintf(stderr, "state_bench: the game ended before %llu minutes\n", (unsigned long long)minutes);
    return 1;
  }
  const std::string state = f.Serialize();
  f.Run();
  const std::vector<uint32_t> next = f.frame;
  double best = 1e9;
  bool same = true;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!f.Unserialize(state)) {
      std::fprintf(stderr, "state_bench: the state was refused\n");
      return 1;
    }
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
    f.Run();
    same = same && f.frame == next;
  }
  std::printf("%3llu min  %6zu keys  state %8zu bytes  played in %6.2f s  loaded in %6.3f s  next frame %s\n",
              (unsigned long long)minutes, keys, state.size(), played, best, same ? "same" : "DIFFERS");
  return same ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  std::string core = DORVEX_LIBRETRO_CORE;
  std::vector<uint64_t> minutes;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(argv[i], &end, 10);
    if (*end == 0 && v > 0) minutes.push_back(v);
    else core = argv[i];
  }
  if (minutes.empty()) minutes = {1, 10, 60};
  const fs::path dir = fs::temp_directory_path() / ("dorvex-state-bench-" + std::to_string(getpid()));
  int status = 0;
  for (uint64_t m : minutes) status |= Measure(core, dir, m);
  fs::remove_all(dir);
  return status;
}
