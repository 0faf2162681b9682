// Platform-internal parts of the file layer shared by reading and saving.
#pragma once
#include <string>

struct DosFile;

// errno-style code for an entry that is there but not a regular file.
constexpr int NotRegularFile = 1 << 20;

// The DOS error number for a failed open or create of path: 3 for a missing
// directory on the way, else as DosErrorFromErrno.
int OpenError(const std::string& path, int err);

// The system's reason for errno as the second line of an error report says it.
std::string SystemReason(int err);

// Completes a save begun by CreateReplacing: flushed to the disk and put in
// place, or the program ends with the error report.
void FinishSave(DosFile& f);

// Removes the temporary file of every save that did not complete, so a failed
// save leaves only the previous file behind.
void RemoveUnfinishedFiles();
