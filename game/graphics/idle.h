// The colour schemes and the idle animation that runs while keys are awaited.
#pragma once
#include <cstdint>

extern const uint8_t SchemeTable[7][16][3];

void ChangeColourScheme();
void IdleStep();
