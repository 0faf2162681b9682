// The display mode, the palette through the DAC ports, the retrace and the fades.
#pragma once
#include <cstdint>

extern const uint8_t DacMap[16];        // colour number -> DAC register of the 16-colour mode
extern uint8_t SavedPalette[16][3];     // the colours the last FadeOut faded away

void StartGraphics();
void WaitVerticalRetrace();
void SetDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetDacRegister(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void FadeOut(int16_t steps);
void FadeIn(int16_t steps);
