/*
 * Emulates the DAC and the retrace status behind port reads and writes, each of which also moves
 * the emulated clock. Writes to 0x3C9 collect in a buffer until a colour is complete, while reads
 * step through the registers with an index of their own. The retrace state is worked out from the
 * clock.
 */
#include "pc/vga.h"

#include "pc/clock.h"
#include "pc/costs.h"
#include "pc/reset.h"

const uint8_t ScreenDacMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {
DacColour dac[256];
uint8_t writeIndex = 0, writeComponent = 0;
uint8_t readIndex = 0, readComponent = 0;
uint8_t pending[3];
uint64_t generation = 1;

// Spin detection for the retrace: a loop that reads 0x3DA and sees the same
// state again, with nothing else having moved the clock, is moved on to the
// next change of state instead of burning host time one read at a time.
uint64_t lastStatusReadAt = ~uint64_t(0);
bool lastStatusInRetrace = false;

bool InRetrace(uint64_t t) { return t % RetracePeriodMicros < RetraceLengthMicros; }

uint64_t NextRetraceChange(uint64_t t) {
  // With t = 20000 the phase is 3333, past the retrace, so the next change is the start of the
  // next period at 33334; t = 17000 has phase 333 and gives the retrace's end at 18097.
  uint64_t phase = t % RetracePeriodMicros;
  if (phase < RetraceLengthMicros) return t - phase + RetraceLengthMicros;
  return t - phase + RetracePeriodMicros;
}

uint8_t ReadStatus() {
  uint64_t t = EmulatedMicros();
  bool retrace = InRetrace(t);
  if (t == lastStatusReadAt && retrace == lastStatusInRetrace) {
    AdvanceClock(NextRetraceChange(t) - t);
    t = EmulatedMicros();
    retrace = InRetrace(t);
  }
  AdvanceClock(cost::PortAccess);
  // Stamped after the port cost, so the next read finds the same time only if nothing else
  // advanced the clock in between.
  lastStatusReadAt = EmulatedMicros();
  lastStatusInRetrace = retrace;
  return retrace ? 0x08 : 0x00;
}
}  // namespace

void ResetVga() {
  for (DacColour& c : dac) c = DacColour{};
  writeIndex = writeComponent = readIndex = readComponent = 0;
  for (uint8_t& p : pending) p = 0;
  generation = 1;
  lastStatusReadAt = ~uint64_t(0);
  lastStatusInRetrace = false;
}

void PortOut(uint16_t port, uint8_t value) {
  AdvanceClock(cost::PortAccess);
  switch (port) {
    case 0x3C7:
      readIndex = value;
      readComponent = 0;
      break;
    case 0x3C8:
      writeIndex = value;
      writeComponent = 0;
      break;
    case 0x3C9:
      pending[writeComponent++] = value & 0x3F;
      if (writeComponent == 3) {
        // The register changes only when the third component arrives, so a half-written colour is
        // not shown. The 8-bit index then wraps from 255 to 0.
        dac[writeIndex] = {pending[0], pending[1], pending[2]};
        ++writeIndex;
        writeComponent = 0;
        ++generation;
      }
      break;
    default:
      break;
  }
}

uint8_t PortIn(uint16_t port) {
  if (port == 0x3DA) return ReadStatus();
  AdvanceClock(cost::PortAccess);
  if (port == 0x3C9) {
    const DacColour& c = dac[readIndex];
    uint8_t v = readComponent == 0 ? c.r : readComponent == 1 ? c.g : c.b;
    if (++readComponent == 3) {
      readComponent = 0;
      ++readIndex;
    }
    return v;
  }
  return 0xFF;
}

DacColour DacRegister(int index) { return dac[index & 0xFF]; }
DacColour ShownColour(int colour) { return dac[ScreenDacMap[colour & 15]]; }
uint64_t DacGeneration() { return generation; }

void LoadModeDac() {
  for (int r = 0; r < 64; ++r) {
    auto bit = [r](int b) { return (r >> b) & 1; };
    // Bits 2, 1 and 0 add 42 to red, green and blue, bits 5, 4 and 3 add 21. Register 20 (binary
    // 010100) thus becomes red 42, green 21, blue 0, which is brown.
    dac[r] = {uint8_t(42 * bit(2) + 21 * bit(5)), uint8_t(42 * bit(1) + 21 * bit(4)),
              uint8_t(42 * bit(0) + 21 * bit(3))};
  }
  ++generation;
}
