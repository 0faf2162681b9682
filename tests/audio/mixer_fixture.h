// Renders timelines of speaker and music events through the sound mixer, apart
// from the program's logs, so that two versions of a timeline can be compared.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_mixer.h"

struct TimedEvent {
  enum Kind { Tone, Start, Volumes, Stop } kind;
  uint64_t micros;
  uint16_t hz = 0;              // Tone (0 off)
  uint8_t volumes[4] = {};      // Volumes
};

inline TimedEvent ToneAt(uint64_t micros, uint16_t hz) { return {TimedEvent::Tone, micros, hz}; }
inline TimedEvent StartAt(uint64_t micros) { return {TimedEvent::Start, micros}; }
inline TimedEvent StopAt(uint64_t micros) { return {TimedEvent::Stop, micros}; }
inline TimedEvent VolumesAt(uint64_t micros, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return {TimedEvent::Volumes, micros, 0, {a, b, c, d}};
}

// The samples of the timeline (events in time order) up to endMicros; the
// music is `module` at the game's mixing rate.
inline std::vector<double> RenderTimeline(const std::vector<TimedEvent>& events, uint64_t endMicros,
                                          const std::string& module = DORVEX_DATA_DIR "/dorvex.mod",
                                          int rate = 44100) {
  SoundMixer mixer(rate);
  std::vector<int16_t> out;
  for (const TimedEvent& e : events) {
    mixer.RenderTo(mixer.SampleAt(e.micros), out);
    if (e.kind == TimedEvent::Tone) mixer.Speaker(e.micros, e.hz);
    if (e.kind == TimedEvent::Start) mixer.MusicStart(module.c_str(), 14000);
    if (e.kind == TimedEvent::Volumes) mixer.MusicVolumes(e.volumes);
    if (e.kind == TimedEvent::Stop) mixer.MusicStop();
  }
  mixer.RenderTo(mixer.SampleAt(endMicros), out);
  return std::vector<double>(out.begin(), out.end());
}

// The answer tune's events from `start`: three sweeps of 1 ms steps, then off.
inline std::vector<TimedEvent> AnswerTune(uint64_t start) {
  std::vector<TimedEvent> tune;
  uint64_t t = start;
  for (int f = 500; f <= 700; ++f, t += 1000) tune.push_back(ToneAt(t, uint16_t(f)));
  for (int f = 700; f >= 600; --f, t += 1000) tune.push_back(ToneAt(t, uint16_t(f)));
  for (int f = 600; f <= 900; ++f, t += 1000) tune.push_back(ToneAt(t, uint16_t(f)));
  tune.push_back(ToneAt(t, 0));
  return tune;
}
