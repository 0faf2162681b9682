/*
 * Logs speaker changes stamped with emulated time. A tone carries no length of its own, and
 * silence is logged as frequency 0.
 */
#include "platform/speaker.h"

#include <string>

#include "platform/clock.h"
#include "platform/trace.h"

namespace {
EventLog<SpeakerEvent> events;
}

void Sound(uint16_t hz) {
  if (TraceEnabled()) TraceEvent("Sound " + std::to_string(hz));
  events.Add({EmulatedMicros(), hz});
}

void NoSound() {
  if (TraceEnabled()) TraceEvent("NoSound");
  events.Add({EmulatedMicros(), 0});
}

EventLog<SpeakerEvent>& SpeakerLog() { return events; }
const std::vector<SpeakerEvent>& SpeakerEvents() { return events.Kept(); }
