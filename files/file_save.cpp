// Saving a file so that nothing is lost, followed or clobbered: the new
// contents go to a temporary file beside the target, which is flushed and then
// renamed over it; the rules below decide where DOS would have refused the
// write or written the file in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "files/files.h"
#include "files/files_internal.h"
#include "pc/program.h"

namespace {
std::set<std::string> unfinished;

constexpr int MaxLinks = 40;     // symbolic links followed before giving up, as the kernel does
constexpr int MaxTempNames = 100;

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void Refuse(DosFile& f, const std::string& file, int err) {
  f.path = file;
  FileError(f, OpenError(file, err), SystemReason(err));
}

[[noreturn]] void Refuse(DosFile& f, const std::string& file, const std::string& reason) {
  f.path = file;
  FileError(f, 5, reason);
}

// The protected-symlinks rule: a link is followed when it belongs to the user
// running the game or when others cannot write its directory (so cannot have
// planted it).
bool MayFollow(const struct stat& link, const std::string& dir) {
  if (link.st_uid == geteuid()) return true;
  struct stat d;
  return stat(dir.c_str(), &d) == 0 && !(d.st_mode & S_IWOTH);
}

// Follows path through symbolic links to the entry a save writes. exists tells
// whether that entry is there; st describes it then.
std::string SaveTarget(DosFile& f, std::string path, bool& exists, struct stat& st) {
  for (int hop = 0; hop <= MaxLinks; ++hop) {
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) Refuse(f, path, errno);
      exists = false;
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return path;
    }
    if (!MayFollow(st, DirOf(path)))
      Refuse(f, path, "a symbolic link of another user in a directory others may write; not followed");
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) Refuse(f, path, errno);
    buf[n] = 0;
    path = buf[0] == '/' ? std::string(buf) : DirOf(path) + "/" + buf;
  }
  Refuse(f, path, ELOOP);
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
}  // namespace

void CreateReplacing(DosFile& f, const std::string& path, unsigned recordSize,
                     const std::string& where, OtherEntry other) {
  f = DosFile{};
  f.path = path;
  f.recordSize = recordSize;
  f.where = where;
  f.saving = true;
  bool exists = false;
  struct stat st;
  f.finalPath = SaveTarget(f, path, exists, st);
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
    return;
  }
  // DOS refused to create over a file it could not open for writing.
  const int fd = open(f.finalPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Refuse(f, f.finalPath, errno);
  if (st.st_nlink > 1 || !DirectoryWritable(DirOf(f.finalPath))) {
    f.path = f.finalPath;
    f.inPlace = true;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Begin(f, fd);
    return;
  }
  close(fd);
  const int temp = CreateTemporary(f, f.finalPath, 0600);
  CopyOwnerAndMode(temp, st);
  Begin(f, temp);
}

void FinishSave(DosFile& f) {
  std::FILE* fp = f.fp;
  f.fp = nullptr;
  const int fd = fileno(fp);
  bool ok = std::fflush(fp) == 0;
  if (ok && f.inPlace) ok = ftruncate(fd, ftello(fp)) == 0;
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

void RemoveUnfinishedFiles() {
  for (const std::string& path : unfinished) unlink(path.c_str());
  unfinished.clear();
}
