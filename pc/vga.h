// VGA registers reached through ports: the DAC (0x3C7 read index, 0x3C8 write
// index, 0x3C9 data, three 6-bit values per register with auto-increment) and
// input status 1 (0x3DA, bit 3 = vertical retrace of a 60 Hz display).
#pragma once
#include <cstdint>

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// The attribute mapping of the 16-colour mode: colour c shows DAC register ScreenDacMap[c].
extern const uint8_t ScreenDacMap[16];

struct DacColour { uint8_t r, g, b; };  // 6-bit each
DacColour DacRegister(int index);         // host side: read without touching port state
DacColour ShownColour(int colour);        // the colour number c as the screen shows it
uint64_t DacGeneration();                 // grows with every DAC write
void LoadModeDac();                       // what a mode set loads: 64 EGA colours in 0..63

constexpr uint64_t RetracePeriodMicros = 16667;  // 60 Hz
constexpr uint64_t RetraceLengthMicros = 1430;
