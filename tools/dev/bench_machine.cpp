// Benchmarks of the emulated PC's hot primitives, of the headless clock and
// of what a host that follows a sound device adds to the sound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/module_stream.h"
#include "audio/sound_mixer.h"
#include "hosts/common/audio/drift_resampler.h"

#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/host.h"
#include "pc/image_block.h"
#include "pc/keyboard.h"

namespace {
class IdleHost : public Host {
 public:
  void WaitForKey() override {}
};
IdleHost host;

void Setup() {
  SetHost(&host);
  if (!GraphicsOpen()) InitGraph();
}

void BM_PutPixel(benchmark::State& state) {
  Setup();
  int i = 0;
  for (auto _ : state) {
    PutPixel(i % 640, (i / 640) % 480, i & 15);
    ++i;
  }
}
BENCHMARK(BM_PutPixel);

void BM_BarTile(benchmark::State& state) {
  Setup();
  SetFillStyle(SolidFill, 8);
  for (auto _ : state) Bar(16, 16, 127, 127);
}
BENCHMARK(BM_BarTile);

void BM_PutImage120(benchmark::State& state) {
  Setup();
  std::vector<uint8_t> block(ImageSize(0, 0, 119, 119));
  GetImage(0, 0, 119, 119, block);
  for (auto _ : state) PutImage(510, 10, block, CopyPut);
}
BENCHMARK(BM_PutImage120);

void BM_KeyPoll(benchmark::State& state) {
  Setup();
  for (auto _ : state) benchmark::DoNotOptimize(KeyPressed());
}
BENCHMARK(BM_KeyPoll);

// How much faster than real time the headless clock runs a key-poll loop.
void BM_HeadlessSpeed(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t emulatedStart = EmulatedMicros();
    while (EmulatedMicros() - emulatedStart < 10'000'000) KeyPressed();  // 10 emulated seconds
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["times_real_time"] = 10.0 / real;
  }
}
BENCHMARK(BM_HeadlessSpeed)->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace

// One second of sound resampled at a ratio 0.3 % off, as a host following
// its device does, in pieces of the argument's samples: 882 (20 ms, the
// page's batches) and 88 (2 ms, the window's slices).
void BM_DriftResamplerSecond(benchmark::State& state) {
  std::vector<int16_t> piece(size_t(state.range(0)));
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = int16_t(8000 * std::sin(double(i) * 0.07));
  DriftResampler drift;
  std::vector<int16_t> out;
  const size_t pieces = 44100 / piece.size();
  for (auto _ : state) {
    for (size_t k = 0; k < pieces; ++k) {
      out.clear();
      drift.Process(piece.data(), piece.size(), 1.003, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DriftResamplerSecond)->Arg(882)->Arg(88)->Unit(benchmark::kMicrosecond);

// One second of the game's music, all four channels heard (one steady mix),
// mixed in 15 ms pieces as the window renders it. The module is
// DORVEX_BENCH_MODULE, else data/dorvex.mod of the build directory it runs in.
void BM_MusicSecond(benchmark::State& state) {
  const char* path = std::getenv("DORVEX_BENCH_MODULE");
  SoundMixer mixer(44100);
  mixer.MusicStart(path ? path : "data/dorvex.mod", 14000);
  if (!mixer.MusicPlaying()) {
    state.SkipWithError("no module (set DORVEX_BENCH_MODULE)");
    return;
  }
  const uint8_t mix[4] = {255, 200, 160, 120};
  mixer.MusicVolumes(mix);
  std::vector<int16_t> out;
  for (auto _ : state) {
    for (int k = 0; k < 67; ++k) {
      out.clear();
      mixer.RenderTo(mixer.Position() + 661, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MusicSecond)->Unit(benchmark::kMicrosecond);

// The game's song heard again after a silence that ended as late in an order
// as can be (its last frame, 7.66 s after the order's start): the stream's
// way back to its place, the longest a sound setting switched on may wait.
// Each iteration opens the module afresh; the open alone is measured below.
void BM_SongFoundAgain(benchmark::State& state) {
  const char* path = std::getenv("DORVEX_BENCH_MODULE");
  const bool seek = state.range(0) != 0;
  for (auto _ : state) {
    ModuleStream stream;
    if (!stream.Open(path ? path : "data/dorvex.mod", 14000)) {
      state.SkipWithError("no module (set DORVEX_BENCH_MODULE)");
      return;
    }
    if (seek) stream.Forward(uint64_t(5 * 384 + 383) * 280 + 100);
    benchmark::DoNotOptimize(stream.Next());
  }
}
BENCHMARK(BM_SongFoundAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
