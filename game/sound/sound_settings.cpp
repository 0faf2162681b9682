// The sound setting: dorvex.cfg, the question asked when it is missing, and
// the music started for it.
#include <string>

#include "game/core/key_input.h"
#include "game/core/state.h"
#include "pc/console.h"
#include "files/files.h"
#include "pc/music.h"
#include "game/sound/sound_state.h"

namespace {
const char* const SettingsFile = "dorvex.cfg";
const char* const ErrorLocation = "LoadSoundSettings";

// Stored as the player hands it back; nothing looks at it (the game goes on
// without music when the module or the card is missing).
int16_t MusicResult = 0;

// The entry read at start-up is the one the first run's answer replaces.
std::string settingsPath;

}  // namespace

void ResetSoundSettings() {
  SoundState = 0;
  MusicResult = 0;
  settingsPath.clear();
}

namespace {
// Only the second line counts; the first is skipped whatever it holds, and a
// line that is not there reads as empty.
int16_t ReadSettings(DosFile& f) {
  std::string line;
  ReadLine(f, line);
  ReadLine(f, line);
  Close(f);
  return line == "on" ? 1 : 0;
}

// The first run: asked on the text screen, answered with "0" or "1" only,
// nothing echoed, and kept in a new dorvex.cfg.
int16_t AskSoundQuestion() {
  ConsoleWriteLn("Choose sound:");
  ConsoleWriteLn("0 - no sound whatsoever");
  ConsoleWriteLn("1 - well yeah, I think I have a Soundblasterish thing or something like that");
  do {
    ReadKeyCode();
  } while (KeyCode != '0' && KeyCode != '1');
  const int16_t state = KeyCode == '1' ? 1 : 0;

  // Written beside the entry and put in its place when complete, so a cut
  // write never leaves an empty file that would silence every later run.
  DosFile f;
  CreateReplacing(f, settingsPath, 1, ErrorLocation, OtherEntry::Replace);
  WriteLine(f, "sound=");
  WriteLine(f, state == 1 ? "on" : "off");
  Close(f);
  return state;
}

void StartMusic() {
  MusicInit();
  MusicStart(MusicResult, 7, 14000, 0, 4, "dorvex.mod");
  MusicSetVolumes(255, 0, 0, 0);
}
}  // namespace

void LoadSoundSettings() {
  settingsPath = ResolveFileName(SettingsFile);
  DosFile f;
  if (TryOpenRead(f, settingsPath, 1, ErrorLocation) == 0)
    SoundState = ReadSettings(f);
  else
    SoundState = AskSoundQuestion();
  if (SoundState == 1) StartMusic();
}
