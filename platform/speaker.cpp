#include "platform/speaker.h"

#include <string>

#include "platform/clock.h"
#include "platform/trace.h"

namespace {
std::vector<SpeakerEvent> events;
}

void Sound(uint16_t hz) {
  if (TraceEnabled()) TraceEvent("Sound " + std::to_string(hz));
  events.push_back({EmulatedMicros(), hz});
}

void NoSound() {
  if (TraceEnabled()) TraceEvent("NoSound");
  events.push_back({EmulatedMicros(), 0});
}

const std::vector<SpeakerEvent>& SpeakerEvents() { return events; }
