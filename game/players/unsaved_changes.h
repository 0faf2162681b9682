// What this game changed in the player table since it last read or wrote the
// player file, kept so that a save can do the same again on the file as other
// games sharing the directory have left it.
#pragma once
#include <cstdint>
#include <string>

#include "files/file_lock.h"

void NoteAddedPlayer(const std::string& paddedName);
void NoteGameResult(int slot, int16_t boardSize, int16_t gameScore);
void NoteSorted();
void ForgetUnsavedChanges();
void ResetSharedSaves();  // no changes, and no word yet of a missing lock

// The lock the games of one directory take before they read or save the
// player file; false when none is to be had here (a save then says so once).
bool LockPlayerFile(FileLock& lock, const std::string& where, bool saving);
