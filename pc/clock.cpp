/*
 * Moves emulated time on: delays and nanosecond work both end in AdvanceClock, which adds the
 * time, runs the key hook and then calls the host if its moment has come.
 */
#include "pc/clock.h"

#include <csignal>
#include <string>

#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/reset.h"
#include "pc/trace.h"

namespace {
uint64_t now = 0;
uint64_t nanoRemainder = 0;
uint64_t hostWake = 0;
volatile std::sig_atomic_t hostWakeNow = 0;
}  // namespace

void ResetClock() {
  now = 0;
  nanoRemainder = 0;
  hostWake = 0;
  hostWakeNow = 0;
}

void WakeHostAt(uint64_t micros) { hostWake = micros; }
void WakeHostNow() { hostWakeNow = 1; }

uint64_t EmulatedMicros() { return now; }

void AdvanceClock(uint64_t micros) {
  if (micros == 0) return;
  now += micros;
  KeyMomentScope clock(KeyMoment::Clock);
  if (TheKeyHooks.keysDue) TheKeyHooks.keysDue(KeyMoment::Clock);
  if (now >= hostWake || hostWakeNow) {
    // Cleared before the call, so a wake asked for during it holds for the next move.
    hostWakeNow = 0;
    CurrentHost().ClockAdvanced(now);
  }
}

void AdvanceClockNanos(uint64_t nanos) {
  nanoRemainder += nanos;
  // With 700 ns left over, 600 more make 1300: the clock moves 1 us and 300 ns stay.
  if (nanoRemainder >= 1000) {
    uint64_t micros = nanoRemainder / 1000;
    nanoRemainder %= 1000;
    AdvanceClock(micros);
  }
}

void Delay(uint16_t ms) {
  if (TraceEnabled()) TraceEvent("Delay " + std::to_string(ms));
  AdvanceClock(uint64_t(ms) * 1000);
}
