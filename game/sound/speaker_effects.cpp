// The answer tune: a whistle up, a little down and up again on the speaker,
// one millisecond per hertz step.
#include "game/sound/speaker_effects.h"

#include "pc/clock.h"
#include "pc/speaker.h"
#include "game/sound/sound_state.h"

namespace {
void Sweep(int from, int to) {
  const int step = from <= to ? 1 : -1;
  for (int f = from;; f += step) {
    Sound(uint16_t(f));
    Delay(1);
    if (f == to) break;
  }
}
}  // namespace

void PlayAnswerTune() {
  if (SoundState >= 2) return;
  Sweep(500, 700);
  Sweep(700, 600);
  Sweep(600, 900);
  NoSound();
}
