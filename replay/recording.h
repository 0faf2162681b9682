// Recording a run as a key script that replays it exactly, and replaying one,
// the same in every host. The keyboard says where each key enters the buffer
// (KeyMoment) and the recording writes it with the emulated microsecond; the
// replay puts every recorded key into the buffer at the same moment again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/key_moment.h"
#include "replay/key_script.h"

// Writes the header (the seed, the command line, the current directory's
// dorvex.dat and dorvex.cfg); then every key that enters the buffer and, at
// Halt, how the run ended. False when the file cannot be written.
bool StartRecording(const std::string& path, uint32_t seed);
bool Recording();
void RecordKey(ScriptKey key);           // the keyboard, for every key it takes
void FinishRecording(int exitCode);      // Halt

// A host ends the run from outside (a signal, the window closed, the key
// script used up): noted with the moment, so that the recording ends the same
// way. Then the host ends the run (EndLikeQuitItem, or Halt(99)).
void NoteRunEnd(RunEnd why);
// Notes why and ends the run as the main menu's quit item does.
[[noreturn]] void EndFromOutside(RunEnd why);

// Closes a recording still open and forgets a replay, as at the start of the
// process, and goes back to the directory a replay moved out of.
void ResetReplay();
void ResetRecording();  // the recording's half of it

// Replays a parsed recording: its keys enter the buffer at their moments, its
// shots are taken when the key after them enters, and a run that ended from
// outside ends there again (end:script calls scriptEnded).
void StartReplay(KeyScript recording, std::function<void(const std::string&)> takeShot,
                 std::function<void()> scriptEnded);
bool ReplayPending();        // keys or an end still to come
void StopReplay();           // the first real key: the rest is played live
void ReplayKeysAt(KeyMoment moment);  // the keyboard and the clock, at each moment
