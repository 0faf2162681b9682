// Platform-internal parts of the file layer shared by reading and saving.
#pragma once
#include <sys/stat.h>

#include <string>

struct DosFile;

// errno-style codes of our own: an entry that is there but not a regular file;
// a link the link rule does not follow; an entry that changed between the look
// at it and its opening.
constexpr int NotRegularFile = 1 << 20;
constexpr int RefusedLink = 1 << 21;
constexpr int ChangedEntry = 1 << 22;

// The directory part of path ("." for a plain name).
std::string DirOf(const std::string& path);

// The link rule: whether a link (described by its lstat) in dir is followed.
bool MayFollow(const struct stat& link, const std::string& dir);

// Follows path through the symbolic links the rule allows, to the entry it
// names in the end: path becomes that entry, exists tells whether it is there,
// st describes it then. 0, or an errno-style code (RefusedLink, ELOOP, ...)
// with path at the link where it stopped.
int FollowLinks(std::string& path, bool& exists, struct stat& st);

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
void ForgetUnfinishedFiles();  // without removing them
