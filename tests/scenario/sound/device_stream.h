// What a sound device played, measured against the WAV the renderer wrote:
// the device stream is followed through the WAV window by window (its place
// and the local ratio found by correlation), and every window compared with
// the WAV resampled to the device's time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StreamMeasure {
  bool aligned = false;        // the start of the sound was found in both
  size_t windows = 0;          // compared windows of 1024 device samples
  double worstSnrDb = 1e9;     // the device's window against the resampled WAV, over windows with sound
  size_t worstAt = 0;          // where that window starts in the device stream
  double medianSnrDb = 0;
  double lowestPace = 2, highestPace = 0;  // WAV samples per device sample, over spans of about 1 s
  size_t gaps = 0;             // runs of more than 1 ms of exact zeros where the WAV sounds
  int largestStep = 0;         // sample to sample, in the device stream
  int wavLargestStep = 0;      // and in the WAV
  double unplayed = 0;         // WAV samples after the place of the device's last sound
  double endOverEnvelope = 0;  // the largest |sample| of the last 5 ms of sound over a fade's line from its peak
  std::string Describe() const;
};

StreamMeasure MeasureStream(const std::vector<int16_t>& device, const std::vector<int16_t>& wav);
