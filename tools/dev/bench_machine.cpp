// Benchmarks of the emulated PC's hot primitives and of the headless clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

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

BENCHMARK_MAIN();
