// The MOD player's operations. They only record what the program asked for on
// the music timeline (with the emulated time of each call); the audio renderer
// plays that timeline, so the hosts hear and record the same music.
#include "platform/music.h"

#include <xmp.h>

#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/trace.h"

namespace {
std::string modulePath;
int sampleRate = 0;
bool playing = false;

// 0 when libxmp can load the module, else libxmp's error number. Read whole
// first and handed to libxmp as bytes: a FIFO, device or endless file in its
// place is no module, and nothing waits on it.
int TryLoadModule(const std::string& path) {
  std::string bytes;
  if (!ReadWholeRegularFile(path, MaxModuleBytes, bytes)) return XMP_ERROR_LOAD;
  xmp_context ctx = xmp_create_context();
  if (!ctx) return XMP_ERROR_SYSTEM;
  int ret = xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size()));
  if (ret == 0) xmp_release_module(ctx);
  xmp_free_context(ctx);
  return ret < 0 ? -ret : 0;
}

void RecordMusicEvent(const MusicEvent& e) { MusicLog().Add(e); }
}  // namespace

// Made on first use and never destroyed, as the speaker's log.
EventLog<MusicEvent>& MusicLog() {
  static EventLog<MusicEvent>& log = *new EventLog<MusicEvent>;
  return log;
}
const std::vector<MusicEvent>& MusicEvents() { return MusicLog().Kept(); }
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
  modulePath = ResolveFileName(fileName, FileHome::DataFile);
  sampleRate = rate;
  result = int16_t(TryLoadModule(modulePath));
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
