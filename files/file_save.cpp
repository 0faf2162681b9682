// Saving a file so that nothing is lost, followed or clobbered: the new
// contents go to a temporary file beside the target, which is flushed and then
// renamed over it; the rules below decide where DOS would have refused the
// write or written the file in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "files/files.h"
#include "files/files_internal.h"
#include "pc/program.h"

namespace {
std::set<std::string> unfinished;

constexpr int MaxTempNames = 100;
constexpr size_t CopyChunk = 65536;

[[noreturn]] void Refuse(DosFile& f, const std::string& file, int err) {
  f.path = file;
  FileError(f, OpenError(file, err), SystemReason(err));
}

// A new file beside target, created exclusively and never through a link:
// <name>.<pid>.tmp, or the next free name.
int CreateTemporary(DosFile& f, const std::string& target, mode_t mode) {
  const std::string stem = target + "." + std::to_string(getpid());
  for (int n = 0; n < MaxTempNames; ++n) {
    const std::string name = stem + (n ? "." + std::to_string(n) : "") + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      f.path = name;
      unfinished.insert(name);
      AtHalt([](int) { RemoveUnfinishedFiles(); });  // a run that ends mid-save leaves the old file alone
      return fd;
    }
    if (errno != EEXIST) Refuse(f, name, errno);
  }
  Refuse(f, stem + ".tmp", EEXIST);
}

// The old file's owner (where the process may) and mode for its replacement.
void CopyOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, uid_t(-1), old.st_gid) != 0) {
    // not ours to give away: the new file stays the player's own
  }
  fchmod(fd, old.st_mode & 07777);
}

bool DirectoryWritable(const std::string& dir) {
  return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

void Begin(DosFile& f, int fd) {
  f.fp = fdopen(fd, "wb");
  if (!f.fp) {
    close(fd);
    Refuse(f, f.path, errno);
  }
}

void FlushDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // a file system that cannot flush a directory has nothing to lose by it
  close(fd);
}

// The save of CreateReplacing begun: false when the entry changed between the
// look at it and its opening (another run's save put a new file in place).
bool BeginSave(DosFile& f, const std::string& path, OtherEntry other) {
  bool exists = false;
  struct stat st;
  f.finalPath = path;
  if (const int err = FollowLinks(f.finalPath, exists, st)) {
    if (err != RefusedLink || other == OtherEntry::Refuse) Refuse(f, f.finalPath, err);
    f.finalPath = path;  // the new file takes the place of the link, never of its target
    exists = false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    if (other == OtherEntry::Refuse || S_ISDIR(st.st_mode))
      Refuse(f, f.finalPath, S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile);
    // The new file takes the place of the entry itself (a FIFO, or a link to a
    // device), never of what a link points at.
    f.finalPath = path;
    exists = false;
  }
  if (!exists) {
    Begin(f, CreateTemporary(f, f.finalPath, 0666));
    return true;
  }
  // DOS refused to create over a file it could not open for writing.
  const int fd =
      open(f.finalPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Refuse(f, f.finalPath, errno);
  struct stat opened;
  if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    close(fd);
    return false;
  }
  if (st.st_nlink > 1 || !DirectoryWritable(DirOf(f.finalPath))) {
    f.path = f.finalPath;
    f.inPlace = true;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Begin(f, fd);
    return true;
  }
  close(fd);
  const int temp = CreateTemporary(f, f.finalPath, 0600);
  CopyOwnerAndMode(temp, st);
  Begin(f, temp);
  return true;
}
}  // namespace

void CreateReplacing(DosFile& f, const std::string& path, unsigned recordSize,
                     const std::string& where, OtherEntry other) {
  constexpr int Looks = 20;
  for (int look = 1;; ++look) {
    f = DosFile{};
    f.path = path;
    f.recordSize = recordSize;
    f.where = where;
    f.saving = true;
    if (BeginSave(f, path, other)) return;
    if (look == Looks) Refuse(f, f.finalPath, ChangedEntry);
  }
}

namespace {
// Writes all of bytes at offset; false with errno when the disk refuses.
bool WriteAt(int fd, const char* bytes, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t done = pwrite(fd, bytes, n, at);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = ENOSPC;
      return false;
    }
    bytes += done;
    n -= size_t(done);
    at += done;
  }
  return true;
}

// Room on the disk for the file to grow from oldEnd to newEnd, taken before a
// byte of it changes: 0, or the errno of a disk that has none.
int Reserve(int fd, off_t oldEnd, off_t newEnd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, oldEnd, newEnd - oldEnd) != 0 &&
      (errno == ENOSPC || errno == EDQUOT))
    return errno;  // a file system without fallocate has the write-ahead below
#else
  (void)fd, (void)oldEnd, (void)newEnd;
#endif
  return 0;
}

// An in-place save, held in memory until now, written so that a full disk
// leaves the old file byte for byte: its length reserved, then the part past
// the old end written ahead (cut off again if that fails), and only then the
// old bytes overwritten. What a save keeps of the old file (KeepRestOfOldFile)
// is already in place.
void FinishInPlace(DosFile& f, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) FileError(f, DosErrorFromErrno(errno), SystemReason(errno));
  const off_t oldEnd = st.st_size;
  const off_t written = off_t(f.pending.size());
  const off_t newEnd = f.keepRest ? std::max(written, oldEnd) : written;
  if (newEnd > oldEnd) {
    if (const int err = Reserve(fd, oldEnd, newEnd)) FileError(f, 101, SystemReason(err));
    if (!WriteAt(fd, f.pending.data() + oldEnd, size_t(newEnd - oldEnd), oldEnd)) {
      const int err = errno;
      if (ftruncate(fd, oldEnd) != 0) {
        // the file keeps the bytes that did go down; the report says why
      }
      FileError(f, DosErrorFromErrno(err), SystemReason(err));
    }
  }
  if (!WriteAt(fd, f.pending.data(), size_t(std::min(written, oldEnd)), 0) ||
      (newEnd < oldEnd && ftruncate(fd, newEnd) != 0))
    FileError(f, DosErrorFromErrno(errno), SystemReason(errno));
  f.pending.clear();
}

// Copies from's bytes past at into to at the same offsets, a piece at a time,
// leaving the holes of a sparse file holes.
void CopyRest(DosFile& f, int from, int to, off_t at) {
  struct stat st;
  if (fstat(from, &st) != 0) FileError(f, 5, SystemReason(errno));
  const off_t end = st.st_size;
  std::string buf(CopyChunk, '\0');
  for (off_t pos = at; pos < end;) {
    off_t data = pos, hole = end;
#ifdef SEEK_DATA
    data = lseek(from, pos, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole to the end
    if (data < 0) data = pos;               // a file system that cannot tell: copy it all
    hole = lseek(from, data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
#endif
    for (pos = data; pos < hole;) {
      const ssize_t n = pread(from, buf.data(), size_t(std::min<off_t>(hole - pos, CopyChunk)), pos);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FileError(f, 100, SystemReason(errno));
      if (n == 0) break;  // the old file got shorter meanwhile
      if (!WriteAt(to, buf.data(), size_t(n), pos)) FileError(f, 101, SystemReason(errno));
      pos += n;
    }
    if (pos < hole) break;
  }
  if (end > at && ftruncate(to, end) != 0) FileError(f, 101, SystemReason(errno));
}
}  // namespace

void KeepRestOfOldFile(DosFile& f) {
  if (f.inPlace) {
    f.keepRest = true;
    return;
  }
  if (std::fflush(f.fp) != 0) FileError(f, 101, SystemReason(errno));
  const off_t at = ftello(f.fp);
  const int old = open(f.finalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (old < 0 && errno == ENOENT) return;  // no old file any more: nothing to keep
  struct stat st;
  if (old < 0 || fstat(old, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = old < 0 ? errno : NotRegularFile;
    if (old >= 0) close(old);
    f.path = f.finalPath;
    FileError(f, 5, SystemReason(err) + "; what it holds past the new records cannot be kept");
  }
  CopyRest(f, old, fileno(f.fp), at);
  close(old);
  fseeko(f.fp, 0, SEEK_END);
}

void FinishSave(DosFile& f) {
  std::FILE* fp = f.fp;
  f.fp = nullptr;
  const int fd = fileno(fp);
  if (f.inPlace) FinishInPlace(f, fd);
  bool ok = std::fflush(fp) == 0;
  if (ok) ok = fsync(fd) == 0;
  const int err = errno;
  const bool closed = std::fclose(fp) == 0;
  if (!ok || !closed) {
    const int why = ok ? errno : err;
    FileError(f, DosErrorFromErrno(why), SystemReason(why));
  }
  if (f.inPlace) return;
  if (std::rename(f.path.c_str(), f.finalPath.c_str()) != 0)
    FileError(f, DosErrorFromErrno(errno), SystemReason(errno));
  unfinished.erase(f.path);
  FlushDirectory(DirOf(f.finalPath));
}

void ForgetUnfinishedFiles() { unfinished.clear(); }

void RemoveUnfinishedFiles() {
  for (const std::string& path : unfinished) unlink(path.c_str());
  unfinished.clear();
}
