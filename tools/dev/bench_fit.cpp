// What it costs the window to show a frame between whole scales: the whole
// frame resampled into a fitted picture (as after a fade step or a new
// screen), and the changed tiles of one move on the 4 x 4 floor (the tile
// left and the tile entered); a whole scale of 2 for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/common/fit_scale.h"
#include "hosts/common/frame_composer.h"

namespace {
std::vector<uint32_t> Frame() {
  std::vector<uint32_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  return frame;
}

struct Screen {
  int w, h;
};
constexpr Screen Screens[] = {{1366, 768}, {1920, 1080}};  // fitted to 1024 x 768 and 1440 x 1080

void BM_ResampleWholeFrame(benchmark::State& state) {
  const Screen s = Screens[state.range(0)];
  const PicturePlace place = PlacePicture(s.w, s.h, ScaleMode::Fit);
  const std::vector<uint32_t> frame = Frame();
  std::vector<uint32_t> area(size_t(s.w) * s.h);
  for (auto _ : state) {
    ResampleRect(frame.data(), 0, 0, 640, 480, place, area.data(), s.w, s.w, s.h);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(place.w) + " x " + std::to_string(place.h));
}
BENCHMARK(BM_ResampleWholeFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A move on the 4 x 4 floor redraws tiles 1 and 2 (16..239 x 16..127): seven
// rows of 14 changed 16 x 16 tiles.
void BM_ResampleMoveFrame(benchmark::State& state) {
  const Screen s = Screens[state.range(0)];
  const PicturePlace place = PlacePicture(s.w, s.h, ScaleMode::Fit);
  const std::vector<uint32_t> frame = Frame();
  std::vector<uint32_t> area(size_t(s.w) * s.h);
  for (auto _ : state) {
    for (int row = 1; row <= 7; ++row) ResampleRect(frame.data(), 16, row * 16, 224, 16, place, area.data(), s.w, s.w, s.h);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(place.w) + " x " + std::to_string(place.h));
}
BENCHMARK(BM_ResampleMoveFrame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_ScaleWholeFrameBy2(benchmark::State& state) {
  const std::vector<uint32_t> frame = Frame();
  std::vector<uint32_t> window(1280 * 960);
  for (auto _ : state) {
    ScaleRect(frame.data(), 0, 0, 640, 480, 2, window.data(), 1280, 1280, 960);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleWholeFrameBy2)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
