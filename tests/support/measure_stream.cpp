// What a sound device played against the WAV the renderer wrote, for the
// browser's sound tests (the same measure as the window's device tests):
//   measure_stream DEVICE.raw WAV.raw
// both mono 16-bit little-endian samples; prints one "name value" line for
// each figure.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "scenario/sound/device_stream.h"

namespace {
bool ReadSamples(const char* path, std::vector<int16_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out.resize(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = int16_t(uint8_t(bytes[2 * i]) | (uint16_t(uint8_t(bytes[2 * i + 1])) << 8));
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<int16_t> device, wav;
  if (argc != 3 || !ReadSamples(argv[1], device) || !ReadSamples(argv[2], wav)) {
    std::fprintf(stderr, "usage: measure_stream DEVICE.raw WAV.raw (mono 16-bit samples)\n");
    return 2;
  }
  const StreamMeasure m = MeasureStream(device, wav);
  std::printf("aligned %d\nwindows %zu\nworstSnrDb %.2f\nworstAt %zu\nmedianSnrDb %.2f\nlowestPace %.6f\n"
              "highestPace %.6f\ngaps %zu\nlargestStep %d\nwavLargestStep %d\nunplayed %.1f\nendOverEnvelope %.3f\n",
              m.aligned ? 1 : 0, m.windows, m.worstSnrDb, m.worstAt, m.medianSnrDb, m.lowestPace, m.highestPace, m.gaps,
              m.largestStep, m.wavLargestStep, m.unplayed, m.endOverEnvelope);
  return 0;
}
