// The renderer walks the speaker and music logs in time order, rendering up
// to each event's sample and applying it there.
#include "audio/renderer.h"

#include <algorithm>
#include <cstdint>

#include "audio/fade.h"
#include "audio/sound_mixer.h"
#include "pc/speaker.h"

void SetSoundEventLogsBounded(bool bounded) {
  SpeakerLog().SetBounded(bounded);
  MusicLog().SetBounded(bounded);
}

// The logs know a reader by its address and mixer_ is an owning raw pointer: a copied renderer
// would be unregistered and delete the mixer twice, which is why the class forbids copies.
AudioRenderer::AudioRenderer(int sampleRate)
    : mixer_(new SoundMixer(sampleRate)), nextSpeaker_(SpeakerLog().Begin()), nextMusic_(MusicLog().Begin()) {
  SpeakerLog().AddReader(this);
  MusicLog().AddReader(this);
}

AudioRenderer::~AudioRenderer() {
  SpeakerLog().RemoveReader(this);
  MusicLog().RemoveReader(this);
  delete mixer_;
}

uint64_t AudioRenderer::PositionSample() const { return mixer_->Position(); }
// Rounds down: sample 1 at 44,100 Hz is reported as 22 microseconds.
uint64_t AudioRenderer::PositionMicros() const { return mixer_->Position() * 1000000 / uint64_t(mixer_->Rate()); }
bool AudioRenderer::Quiet() const { return mixer_->Quiet(); }

void AudioRenderer::RenderUntil(uint64_t endMicros, std::vector<int16_t>& out) {
  const EventLog<SpeakerEvent>& speaker = SpeakerLog();
  const EventLog<MusicEvent>& music = MusicLog();
  const uint64_t end = mixer_->SampleAt(endMicros);
  for (;;) {
    // The earlier of the next two events (the speaker's first at equal times).
    const bool haveSpeaker = nextSpeaker_ < speaker.End();
    const bool haveMusic = nextMusic_ < music.End();
    // The largest time stands for a log with nothing left, so the minimum picks the other log, and
    // both being empty ends the loop.
    const uint64_t speakerAt = haveSpeaker ? speaker.At(nextSpeaker_).micros : UINT64_MAX;
    const uint64_t musicAt = haveMusic ? music.At(nextMusic_).micros : UINT64_MAX;
    const uint64_t at = std::min(speakerAt, musicAt);
    // The end is exclusive: an event that falls on sample end stays in its log for the next call,
    // which applies it before rendering that sample.
    if (at == UINT64_MAX || mixer_->SampleAt(at) >= end) break;
    mixer_->RenderTo(mixer_->SampleAt(at), out);
    if (speakerAt <= musicAt) {
      const SpeakerEvent& e = speaker.At(nextSpeaker_++);
      mixer_->Speaker(e.micros, e.hz);
      continue;
    }
    const MusicEvent& e = music.At(nextMusic_++);
    if (e.kind == MusicEvent::Start) mixer_->MusicStart(MusicFilePath(), MusicSampleRate());
    if (e.kind == MusicEvent::Stop) mixer_->MusicStop();
    // Runs for every kind of event, so a Start's volumes reach the mixer before any sample of the
    // new music is rendered.
    mixer_->MusicVolumes(e.volumes);
  }
  mixer_->RenderTo(end, out);
  // Reported only now, when no reference into the logs is in use any more: a bounded log keeps
  // just what its readers have not consumed.
  SpeakerLog().Read(this, nextSpeaker_);
  MusicLog().Read(this, nextMusic_);
}

void AudioRenderer::RenderEnding(std::vector<int16_t>& out) {
  const size_t from = out.size();
  const size_t n = size_t(FadeSamples(mixer_->Rate()));
  mixer_->RenderTo(mixer_->Position() + n, out);
  // The pointer is taken after RenderTo, since appending may have moved the vector's storage; from
  // keeps the fade off the samples that were there before.
  FadeOut(out.data() + from, n);
}

void AudioRenderer::SetLevels(double music, double speaker) { mixer_->SetLevels(music, speaker); }

// Looks ahead without moving either cursor, so RenderUntil still meets these events.
uint64_t AudioRenderer::NextSoundMicros() const {
  uint64_t first = UINT64_MAX;
  const EventLog<SpeakerEvent>& speaker = SpeakerLog();
  for (size_t i = nextSpeaker_; i < speaker.End(); ++i)
    if (speaker.At(i).hz != 0) {
      first = speaker.At(i).micros;
      break;
    }
  const EventLog<MusicEvent>& music = MusicLog();
  for (size_t i = nextMusic_; i < music.End(); ++i) {
    const MusicEvent& e = music.At(i);
    // Only music earlier than the speaker's first sound can change the answer. With a tone at
    // 5,000, a Start at 3,000 is returned, while one at 5,000 ends the search with the same time.
    if (e.micros >= first) break;
    if (e.kind == MusicEvent::Start ||
        (e.kind == MusicEvent::Volumes && std::any_of(e.volumes, e.volumes + 4, [](uint8_t v) { return v > 0; })))
      return e.micros;
  }
  return first;
}
