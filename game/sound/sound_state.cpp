// The sound state and the switch between "sound on" and "sound off".
#include "game/sound/sound_state.h"

#include "pc/music.h"

int16_t SoundState = 0;

// Two steps, each seeing the result of the one before: the states without
// music swap 0 <-> 3, those with music 1 <-> 2. Only the silencing is done
// here; the caller sets its own mix when the music comes back.
void ToggleSound() {
  if (SoundState == 0)
    SoundState = 3;
  else if (SoundState == 3)
    SoundState = 0;
  if (SoundState == 1)
    SoundState = 2;
  else if (SoundState == 2)
    SoundState = 1;
  if (SoundState == 2) MusicSetVolumes(0, 0, 0, 0);
}
