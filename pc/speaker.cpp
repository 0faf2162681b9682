#include "pc/speaker.h"

#include <string>

#include "pc/clock.h"
#include "pc/reset.h"
#include "pc/trace.h"

// Made on first use and never destroyed: renderers of hosts that are static
// objects themselves register with it before main and leave it after.
EventLog<SpeakerEvent>& SpeakerLog() {
  static EventLog<SpeakerEvent>& log = *new EventLog<SpeakerEvent>;
  return log;
}

void Sound(uint16_t hz) {
  if (TraceEnabled()) TraceEvent("Sound " + std::to_string(hz));
  SpeakerLog().Add({EmulatedMicros(), hz});
}

void NoSound() {
  if (TraceEnabled()) TraceEvent("NoSound");
  SpeakerLog().Add({EmulatedMicros(), 0});
}

const std::vector<SpeakerEvent>& SpeakerEvents() { return SpeakerLog().Kept(); }

void ResetSpeaker() { SpeakerLog().Reset(); }
