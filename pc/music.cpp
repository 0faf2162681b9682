// The MOD player's operations. They only record what the program asked for on
// the music timeline (with the emulated time of each call); the audio renderer
// plays that timeline, so the hosts hear and record the same music.
#include "pc/music.h"

#include <string>

#include "pc/clock.h"
#include "pc/reset.h"
#include "pc/trace.h"

namespace {
std::string modulePath;
int sampleRate = 0;
bool playing = false;

void RecordMusicEvent(const MusicEvent& e) { MusicLog().Add(e); }
}  // namespace

// Made on first use and never destroyed, as the speaker's log.
EventLog<MusicEvent>& MusicLog() {
  static EventLog<MusicEvent>& log = *new EventLog<MusicEvent>;
  return log;
}
const std::vector<MusicEvent>& MusicEvents() { return MusicLog().Kept(); }

void ResetMusic() {
  modulePath.clear();
  sampleRate = 0;
  playing = false;
  MusicLog().Reset();
}
bool MusicPlaying() { return playing; }
const char* MusicFilePath() { return modulePath.c_str(); }
int MusicSampleRate() { return sampleRate; }

void MusicInit() {
  if (TraceEnabled()) TraceEvent("MusicInit");
}

void MusicStart(int16_t& result, int device, int rate, int effectsFlag, int endMode,
                const std::string& fileName) {
  if (TraceEnabled())
    TraceEvent("MusicStart " + std::to_string(device) + " " + std::to_string(rate) + " " +
               std::to_string(effectsFlag) + " " + std::to_string(endMode) + " " + fileName);
  sampleRate = rate;
  result = int16_t(CheckModuleFile(fileName, modulePath));
  // A module that does not load plays as silence: the program goes on as if it played.
  playing = true;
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
