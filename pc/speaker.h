// The PC speaker: a square wave switched on at a frequency and off again, each
// change stamped with the emulated time.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/event_log.h"

void Sound(uint16_t hz);
void NoSound();

struct SpeakerEvent { uint64_t micros; uint16_t hz; };  // hz 0 = off
EventLog<SpeakerEvent>& SpeakerLog();
// The events kept (all of the run while the logs are not bounded).
const std::vector<SpeakerEvent>& SpeakerEvents();
