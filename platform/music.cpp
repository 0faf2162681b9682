// The MOD player's operations: traced and recorded on the music timeline; the
// audio renderer plays that timeline.
#include "platform/music.h"

#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/trace.h"

namespace {
std::vector<MusicEvent> events;
std::string modulePath;
bool playing = false;
}  // namespace

const std::vector<MusicEvent>& MusicEvents() { return events; }
void RecordMusicEvent(const MusicEvent& e) { events.push_back(e); }
const char* MusicFilePath() { return modulePath.c_str(); }

void MusicInit() {
  if (TraceEnabled()) TraceEvent("MusicInit");
}

void MusicStart(int16_t& result, int device, int rate, int effectsFlag, int endMode,
                const std::string& fileName) {
  if (TraceEnabled())
    TraceEvent("MusicStart " + std::to_string(device) + " " + std::to_string(rate) + " " +
               std::to_string(effectsFlag) + " " + std::to_string(endMode) + " " + fileName);
  modulePath = ResolveFileName(fileName, FileHome::DataFile);
  playing = true;
  result = 0;
  RecordMusicEvent({MusicEvent::Start, EmulatedMicros(), {255, 255, 255, 255}});
}

void MusicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4) {
  if (TraceEnabled())
    TraceEvent("MusicSetVolumes " + std::to_string(v1) + " " + std::to_string(v2) + " " +
               std::to_string(v3) + " " + std::to_string(v4));
  RecordMusicEvent({MusicEvent::Volumes, EmulatedMicros(), {v1, v2, v3, v4}});
}

void MusicStop() {
  if (TraceEnabled()) TraceEvent("MusicStop");
  if (!playing) return;
  playing = false;
  RecordMusicEvent({MusicEvent::Stop, EmulatedMicros(), {0, 0, 0, 0}});
}
