#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/program.h"

namespace {
std::string heldPath;  // the lock file this process holds, removed however the run ends

void RemoveHeldLockFile(int) {
  if (!heldPath.empty()) unlink(heldPath.c_str());
  heldPath.clear();
}

// The lock file, opened for writing (an exclusive record lock needs it), never
// through a link and never a FIFO or device. Made with the guarded file's
// permissions, so whoever may save that file may lock it. -1 with reason.
int OpenLockFile(const std::string& lockPath, const std::string& guardedPath, bool& made,
                 std::string& reason) {
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  made = false;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {  // its holder may remove it between the two
    fd = open(lockPath.c_str(), flags | O_CREAT | O_EXCL, 0666);
    made = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(lockPath.c_str(), flags);
    if (fd < 0 && errno != ENOENT) break;
  }
  if (fd < 0) {
    reason = errno == ELOOP ? "a symbolic link; not followed" : std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    close(fd);
    return -1;
  }
  struct stat guarded;
  if (made && stat(guardedPath.c_str(), &guarded) == 0) fchmod(fd, guarded.st_mode & 0666);
  return fd;
}

void SleepMs(int ms) {
  struct timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The pause between two tries: 2 to 17 ms, different in every waiting game
// so that none keeps missing its turn behind the same other one.
int RetryPauseMs() {
  static unsigned state = unsigned(getpid()) * 2654435761u;
  state = state * 1103515245u + 12345u;
  return 2 + int((state >> 16) % 16);
}

bool Contended(int err) { return err == EACCES || err == EAGAIN; }

// Whether fd is still the file lockPath names: a game that held the lock
// removed the file before letting go of it, so a lock taken on the removed
// file guards nothing.
bool StillNamed(int fd, const std::string& lockPath) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// No lock here: a lock file this game made for nothing goes again.
LockOutcome Fail(FileLock& lock, bool made, std::string& reason, int err) {
  reason = std::strerror(err);
  if (made) unlink(lock.path.c_str());
  close(lock.fd);
  lock.fd = -1;
  return LockOutcome::Unsupported;
}
}  // namespace

LockOutcome LockFile(FileLock& lock, const std::string& lockPath, const std::string& guardedPath,
                     const std::string& where, std::string& reason) {
  lock = FileLock{};
  lock.path = lockPath;
#ifdef __EMSCRIPTEN__
  // In the browser one page of the site plays at a time: nothing to lock against.
  (void)guardedPath, (void)where, (void)reason;
  return LockOutcome::Held;
#else
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the first byte to the end and beyond
  const long start = NowMs();
  bool told = false, made = false;
  for (;;) {
    if (lock.fd < 0) lock.fd = OpenLockFile(lockPath, guardedPath, made, reason);
    if (lock.fd < 0) return LockOutcome::Unsupported;
    if (fcntl(lock.fd, F_SETLK, &whole) == 0) {
      if (StillNamed(lock.fd, lockPath)) {
        heldPath = lockPath;
        AtHalt(RemoveHeldLockFile);
        return LockOutcome::Held;
      }
      close(lock.fd);  // the holder before us removed it: take the new one
      lock.fd = -1;
      continue;
    }
    const int err = errno;
    if (err == EINTR) continue;
    if (err == ESTALE) {  // removed on the server meanwhile (NFS)
      close(lock.fd);
      lock.fd = -1;
      continue;
    }
    if (!Contended(err)) return Fail(lock, made, reason, err);
    const long waited = NowMs() - start;
    if (waited >= LockWaitMs) {
      close(lock.fd);
      lock.fd = -1;
      RunError(LockViolation, where,
               lockPath + ": still locked by another game after " +
                   std::to_string(LockWaitMs / 1000) + " seconds");
    }
    if (!told && waited >= LockNoticeMs) {
      std::fprintf(stderr, "%s: another game is saving the players; waiting for it\n",
                   lockPath.c_str());
      told = true;
    }
    SleepMs(RetryPauseMs());
  }
#endif
}

// The file goes before the lock does, so that no game can take a lock on it
// afterwards and believe it holds the lock.
void Unlock(FileLock& lock) {
  if (lock.fd < 0) return;
  RemoveHeldLockFile(0);
  close(lock.fd);
  lock.fd = -1;
}
