// Puts the emulated PC back as it was when the process started, so that a
// host can run the program again in one process (hosts/common/run_host.h
// does, before every run). What the host sets before a run stays: the command
// line (pc/params.h).
#pragma once

void ResetMachine();

// The parts, each in the file that holds its state.
void ResetClock();
void ResetConsole();
void ResetGraph();
void ResetChangedTiles();
void ResetFloorLayout();
void ResetVga();
void ResetKeyboard();  // the buffer, the key moment and the replay's and recording's hooks
void ResetSpeaker();   // the speaker's log
void ResetMusic();     // the music player and its log
void ResetRandom();    // RandSeed and the seed a host or a replay set
void ResetTrace();     // closes a trace still open
void ResetHalt();      // the work to finish at Halt, and Halt not yet called
