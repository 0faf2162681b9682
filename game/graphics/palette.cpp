// The display mode and every palette change, straight through the VGA ports.
#include "game/graphics/palette.h"

#include "pc/clock.h"
#include "pc/graph.h"
#include "pc/vga.h"

const uint8_t DacMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
uint8_t SavedPalette[16][3];

namespace {
constexpr uint16_t DacReadIndex = 0x3C7;
constexpr uint16_t DacWriteIndex = 0x3C8;
constexpr uint16_t DacData = 0x3C9;
constexpr uint16_t InputStatus = 0x3DA;
constexpr uint8_t RetraceBit = 0x08;

// One frame of a fade: every colour at n/steps of its saved intensity.
void ShowFadeFrame(int n, int steps) {
  for (int c = 0; c < 16; ++c)
    SetDacRegister(DacMap[c], uint8_t(SavedPalette[c][0] * n / steps),
                   uint8_t(SavedPalette[c][1] * n / steps), uint8_t(SavedPalette[c][2] * n / steps));
}
}  // namespace

// The driver is linked in, so registering it cannot fail and there is nothing to check.
void StartGraphics() { InitGraph(); }

void SetDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(DacWriteIndex, index);
  PortOut(DacData, red);
  PortOut(DacData, green);
  PortOut(DacData, blue);
}

void GetDacRegister(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  PortOut(DacReadIndex, index);
  red = PortIn(DacData);
  green = PortIn(DacData);
  blue = PortIn(DacData);
}

// Waits for the start of a retrace, never returning inside one already running.
void WaitVerticalRetrace() {
  while (PortIn(InputStatus) & RetraceBit) {
  }
  while (!(PortIn(InputStatus) & RetraceBit)) {
  }
}

void FadeOut(int16_t steps) {
  for (int c = 0; c < 16; ++c)
    GetDacRegister(DacMap[c], SavedPalette[c][0], SavedPalette[c][1], SavedPalette[c][2]);
  if (steps < 0) return;
  for (int n = steps; n >= 0; --n) {
    ShowFadeFrame(n, steps);
    Delay(10);
  }
}

// Always ends on the colours of the last FadeOut; reads nothing from the DAC.
void FadeIn(int16_t steps) {
  if (steps < 0) return;
  for (int n = 0; n <= steps; ++n) {
    ShowFadeFrame(n, steps);
    Delay(10);
  }
}
