#include "platform/random.h"

#include <ctime>

uint32_t RandSeed = 0;

namespace {
bool seedOverridden = false;
uint32_t seedOverride = 0;
}  // namespace

void SetSeedOverride(uint32_t seed) {
  seedOverridden = true;
  seedOverride = seed;
}

// The seed a DOS program takes from the time of day: hundredths, seconds,
// minutes and hours packed into 32 bits.
void Randomize() {
  if (seedOverridden) {
    RandSeed = seedOverride;
    return;
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  uint32_t hundredths = uint32_t(ts.tv_nsec / 10000000);
  RandSeed = (uint32_t(local.tm_hour) << 24) | (uint32_t(local.tm_min) << 16) |
             (uint32_t(local.tm_sec) << 8) | hundredths;
}

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return uint16_t((uint64_t(RandSeed) * n) >> 32);
}
