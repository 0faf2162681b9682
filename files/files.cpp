#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "files/files_internal.h"
#include "pc/host.h"
#include "pc/program.h"

#ifndef DORVEX_INSTALLED_DATA_DIR
#define DORVEX_INSTALLED_DATA_DIR "/usr/share/dorvex"
#endif

namespace {
std::string installedDataDir;         // set by the host, else found beside the executable
std::set<std::string> reportedClashes;  // name lists already told on standard error

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

void ResetFiles() {
  reportedClashes.clear();
  ForgetUnfinishedFiles();
}

namespace {
// Several entries that differ only in case: one line, once per set of names.
void ReportClash(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  if (!reportedClashes.insert(list).second) return;
  std::fprintf(stderr, "several files differ only in case: %s; using %s\n", list.c_str(),
               names.front().c_str());
}

std::string Cased(std::string text, int (*change)(int)) {
  for (char& c : text) c = char(change(static_cast<unsigned char>(c)));
  return text;
}

// In a directory that may be entered but not listed, the spellings the game
// itself reads and writes a name in are looked for one by one: as given, in
// lower case, in upper case, and with the name and its extension cased apart
// (DORVEX.dat).
bool FindUnlisted(const std::string& dir, const std::string& name, std::string& found) {
  const size_t dot = name.rfind('.');
  std::vector<std::string> spellings = {name, Cased(name, ::tolower), Cased(name, ::toupper)};
  if (dot != std::string::npos) {
    spellings.push_back(Cased(name.substr(0, dot), ::toupper) + Cased(name.substr(dot), ::tolower));
    spellings.push_back(Cased(name.substr(0, dot), ::tolower) + Cased(name.substr(dot), ::toupper));
  }
  const std::string prefix = dir == "." ? "" : dir + "/";
  for (const std::string& spelling : spellings) {
    struct stat st;
    if (lstat((prefix + spelling).c_str(), &st) == 0) {
      found = prefix + spelling;
      return true;
    }
  }
  return false;
}

// The entry of dir whose name equals name without regard to case, if any; of
// several, the first in byte order.
bool FindInDir(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.c_str());
  if (!d) return errno == EACCES && FindUnlisted(dir, name, found);
  std::vector<std::string> matches;
  while (dirent* e = readdir(d))
    if (strcasecmp(e->d_name, name.c_str()) == 0) matches.push_back(e->d_name);
  closedir(d);
  if (matches.empty()) return false;
  std::sort(matches.begin(), matches.end());
  const std::string prefix = dir == "." ? "" : dir + "/";
  if (matches.size() > 1) {
    std::vector<std::string> paths;
    for (const std::string& m : matches) paths.push_back(prefix + m);
    ReportClash(paths);
  }
  found = prefix + matches.front();
  return true;
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string path(buf);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Opens a regular file for reading without ever blocking or touching a
// device: the entry is looked at (through the links the link rule allows)
// before it is opened, so a FIFO, device or directory is refused unopened, and
// what is opened must be the entry looked at. -1 with errno (NotRegularFile,
// RefusedLink, ...), path then the entry refused; else path is the file read.
int OpenLookedAt(std::string& path) {
  bool exists = false;
  struct stat st;
  if (const int err = FollowLinks(path, exists, st)) {
    errno = err;
    return -1;
  }
  if (!exists || !S_ISREG(st.st_mode)) {
    errno = !exists ? ENOENT : S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened;
  if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    close(fd);
    errno = ChangedEntry;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A file another run replaces by renaming (a save) is looked at once more.
int OpenRegularForReading(std::string& path) {
  constexpr int Looks = 20;
  const std::string name = path;
  for (int look = 1;; ++look) {
    path = name;
    const int fd = OpenLookedAt(path);
    if (fd >= 0 || errno != ChangedEntry || look == Looks) return fd;
  }
}

// Reads that come short: the system's reason, or where the file ends.
void ReadFailed(DosFile& f) {
  if (std::ferror(f.fp)) FileError(f, 100, std::strerror(errno));
  FileError(f, 100, "the file ends inside record " + std::to_string(f.recordsRead + 1));
}
}  // namespace

// A missing file is 2, a missing directory on the way to it 3, as DOS tells them apart.
int OpenError(const std::string& path, int err) {
  if (err == ENOENT) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !Exists(path.substr(0, slash))) return 3;
  }
  return DosErrorFromErrno(err);
}

std::string SystemReason(int err) {
  if (err == NotRegularFile) return "not a regular file";
  if (err == RefusedLink)
    return "a symbolic link of another user in a directory others can write; not followed";
  if (err == ChangedEntry) return "changed while it was being opened";
  return std::strerror(err);
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return 5;  // access denied: the nearest DOS meaning of what is left
  }
}

void FileError(const DosFile& f, int code, const std::string& reason) {
  RunError(code, f.where, f.path + ": " + reason);
}

bool IsGameFileName(const std::string& name) {
  for (const char* game : {"dorvex.dat", "dorvex.cfg", "dorvex.tek", "dorvex.log", "dorvex.mod"})
    if (strcasecmp(name.c_str(), game) == 0) return true;
  return false;
}

void SetInstalledDataDir(const std::string& dir) { installedDataDir = dir; }

std::string InstalledDataDir() {
  if (!installedDataDir.empty()) return installedDataDir;
  const std::string exe = ExecutableDir();
  if (Exists(exe + "/data")) return exe + "/data";
  if (Exists(exe + "/../share/dorvex")) return exe + "/../share/dorvex";
  // Where the install puts them, for a system that does not show the
  // executable's path (a chroot without /proc).
  return DORVEX_INSTALLED_DATA_DIR;
}

std::string ResolveFileName(const std::string& name, FileHome home) {
  std::string found;
  if (FindInDir(".", name, found)) return found;
  if (home == FileHome::DataFile && FindInDir(InstalledDataDir(), name, found)) return found;
  return name;
}

int TryOpenRead(DosFile& f, const std::string& name, unsigned recordSize, const std::string& where,
                FileHome home) {
  f = DosFile{};
  f.path = ResolveFileName(name, home);
  f.recordSize = recordSize;
  f.where = where;
  const int fd = OpenRegularForReading(f.path);
  if (fd < 0) {
    f.reason = SystemReason(errno);
    return OpenError(f.path, errno);
  }
  f.fp = fdopen(fd, "rb");
  if (!f.fp) {
    f.reason = SystemReason(errno);
    close(fd);
    return 4;
  }
  return 0;
}

void OpenRead(DosFile& f, const std::string& name, unsigned recordSize, const std::string& where,
              FileHome home) {
  if (int code = TryOpenRead(f, name, recordSize, where, home)) FileError(f, code, f.reason);
}

bool ReadWholeRegularFile(std::string path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  const int fd = OpenRegularForReading(path);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && std::size_t(st.st_size) <= maxBytes;
  char buf[65536];
  while (ok) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buf, std::size_t(n));
    ok = bytes.size() <= maxBytes;  // a file that grew while it was read
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, bool fresh) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC);
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return close(fd) == 0 && done == bytes.size();
}

void ReadRecord(DosFile& f, void* buffer) {
  if (std::fread(buffer, 1, f.recordSize, f.fp) != f.recordSize) ReadFailed(f);
  ++f.recordsRead;
}

std::string ReadRest(DosFile& f) {
  std::string rest;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.fp)) > 0) rest.append(buf, n);
  if (std::ferror(f.fp)) FileError(f, 100, std::strerror(errno));
  return rest;
}

void WriteBytes(DosFile& f, const std::string& bytes) {
  if (f.inPlace) {
    f.pending += bytes;
    return;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.fp) != bytes.size() || std::fflush(f.fp) != 0)
    FileError(f, 101, std::strerror(errno));
}

void WriteRecord(DosFile& f, const void* buffer) {
  WriteBytes(f, std::string(static_cast<const char*>(buffer), f.recordSize));
}

bool AtEnd(DosFile& f) {
  int c = std::fgetc(f.fp);
  if (c == EOF) return true;
  std::ungetc(c, f.fp);
  return false;
}

std::uint64_t BytesLeft(DosFile& f) {
  struct stat st;
  const off_t at = ftello(f.fp);
  if (fstat(fileno(f.fp), &st) != 0 || at < 0) FileError(f, 100, std::strerror(errno));
  return st.st_size > at ? std::uint64_t(st.st_size - at) : 0;
}

// Ctrl-Z ends a text file, as the DOS run-time library reads it.
bool ReadLine(DosFile& f, std::string& line) {
  constexpr int CtrlZ = 0x1A;
  line.clear();
  int c = std::fgetc(f.fp);
  if (c == EOF || c == CtrlZ) {
    if (std::ferror(f.fp)) FileError(f, 100, std::strerror(errno));
    if (c == CtrlZ) std::ungetc(c, f.fp);
    return false;
  }
  while (c != EOF && c != CtrlZ && c != '\n' && c != '\r') {
    if (line.size() < 255) line.push_back(char(c));
    c = std::fgetc(f.fp);
  }
  if (c == CtrlZ) std::ungetc(c, f.fp);
  if (c == '\r') {
    int next = std::fgetc(f.fp);
    if (next != '\n' && next != EOF) std::ungetc(next, f.fp);
  }
  return true;
}

void WriteLine(DosFile& f, const std::string& line) { WriteBytes(f, line + "\r\n"); }

void Close(DosFile& f) {
  if (!f.fp) return;
  if (f.saving) {
    FinishSave(f);
    CurrentHost().FileSaved();
    return;
  }
  std::FILE* fp = f.fp;
  f.fp = nullptr;
  if (std::fclose(fp) != 0) FileError(f, DosErrorFromErrno(errno), std::strerror(errno));
}
