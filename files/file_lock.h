// An exclusive lock that keeps games sharing one directory (a class on a network
// drive) from reading and saving one file at the same time.
//
// The lock is an fcntl record lock on an empty lock file beside the file it
// guards (which every save replaces, so it cannot carry the lock itself). The
// holder removes the lock file when it is done. The kernel (or the NFS or SMB
// server) drops the lock when its holder ends, however it ends, so a killed
// game never leaves a stale lock: the lock file it leaves behind is empty and
// the next game takes the lock on it at once.
#pragma once
#include <string>

struct FileLock {
  int fd = -1;
  std::string path;
};

enum class LockOutcome {
  Held,         // this process holds the lock until Unlock
  Unsupported,  // no lock to be had here (reason says why); nothing waits
};

// How long a game waits for another to finish its save: a line on standard
// error after LockNoticeMs, the DOS error 33 (lock violation) after LockWaitMs.
constexpr int LockNoticeMs = 1000;
constexpr int LockWaitMs = 15000;
constexpr int LockViolation = 33;

// Takes the lock of lockPath (created if missing with the guarded file's
// permissions, never through a link). Waits while another
// process holds it; when it is still held after LockWaitMs the program ends
// with the run-time error report naming where. A file system without locks, or
// a lock file that cannot be opened, gives Unsupported with the reason.
LockOutcome LockFile(FileLock& lock, const std::string& lockPath, const std::string& guardedPath,
                     const std::string& where, std::string& reason);
void Unlock(FileLock& lock);
