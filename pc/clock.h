// The one emulated clock, in microseconds since program start. Delay, the
// retrace, key polls and drawing all advance it; the host keeps it in step with
// real time (SDL) or lets it run as fast as the CPU allows (headless).
#pragma once
#include <cstdint>

uint64_t EmulatedMicros();
void AdvanceClock(uint64_t micros);  // work that took the period machine time
void AdvanceClockNanos(uint64_t nanos);  // the same, for work measured in ns
void Delay(uint16_t ms);

// The host hears of the clock's moves (Host::ClockAdvanced) from the moment it
// names on, and at every move until it names one; a host that names none hears
// of them all. WakeHostNow brings the next move to the host whatever the
// moment (safe in a signal handler).
void WakeHostAt(uint64_t micros);
void WakeHostNow();
