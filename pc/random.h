// The one shared random generator of the game (a 32-bit linear congruential
// generator, seed 0 until Randomize). Nothing but the game may draw from it.
#pragma once
#include <cstdint>

extern uint32_t RandSeed;
void Randomize();                 // seed from the time of day (or DORVEX_SEED)
uint16_t Random(uint16_t n);      // uniform 0..n-1; 0 when n is 0

// Host side: DORVEX_SEED replaces the seed that Randomize takes from the clock.
void SetSeedOverride(uint32_t seed);
bool SeedOverridden();
uint32_t SeedOverride();
uint32_t TimeOfDaySeed();  // the seed Randomize would take from the clock now
