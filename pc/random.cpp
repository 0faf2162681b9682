#include "pc/random.h"

#include <ctime>

#include "pc/reset.h"

uint32_t RandSeed = 0;

namespace {
bool seedOverridden = false;
uint32_t seedOverride = 0;
}  // namespace

void ResetRandom() {
  RandSeed = 0;
  seedOverridden = false;
  seedOverride = 0;
}

void SetSeedOverride(uint32_t seed) {
  seedOverridden = true;
  seedOverride = seed;
}

void Randomize() { RandSeed = seedOverridden ? seedOverride : TimeOfDaySeed(); }

bool SeedOverridden() { return seedOverridden; }
uint32_t SeedOverride() { return seedOverride; }

// The seed a DOS program takes from the time of day: hundredths, seconds,
// minutes and hours packed into 32 bits.
uint32_t TimeOfDaySeed() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  uint32_t hundredths = uint32_t(ts.tv_nsec / 10000000);
  return (uint32_t(local.tm_hour) << 24) | (uint32_t(local.tm_min) << 16) |
             (uint32_t(local.tm_sec) << 8) | hundredths;
}

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return uint16_t((uint64_t(RandSeed) * n) >> 32);
}
