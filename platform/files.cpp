/*
 * Offers DOS-style files on top of stdio: names are resolved to host paths, records and lines are
 * read and written, and failures are turned into DOS error numbers for RunError. A replacing write
 * goes to a temporary path, which stays in a shared set from CreateReplacing until Close has
 * renamed it, so RemoveUnfinishedFiles knows what to delete. The record and line calls use the
 * handle without checking it, so they need a file that opened successfully.
 */
#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <set>

#include "platform/files_internal.h"
#include "platform/host.h"
#include "platform/program.h"

namespace {
std::set<std::string> unfinished;
std::string installedDataDir;  // set by the host, else found beside the executable

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case, if any.
bool FindInDir(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool ok = false;
  // Without an exact match the last entry that matches when case is folded stays in found.
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = dir == "." ? std::string(e->d_name) : dir + "/" + e->d_name;
      ok = true;
      if (name == e->d_name) break;  // an exact match wins over a folded one
    }
  }
  closedir(d);
  return ok;
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  // readlink does not terminate the string, so one byte is kept free for the zero written below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string path(buf);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void Fail(DosFile& f, int code) { RunError(code, f.where); }

// A missing file is 2, a missing directory on the way to it 3, as DOS tells them apart.
int OpenError(const std::string& path, int err) {
  // ENOENT stands for both cases, so the parent directory is probed: "saves/a.dat" without a saves
  // directory gives 3, while "a.dat" has no slash and gives 2.
  if (err == ENOENT) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !Exists(path.substr(0, slash))) return 3;
  }
  return DosErrorFromErrno(err);
}
}  // namespace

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

void SetInstalledDataDir(const std::string& dir) { installedDataDir = dir; }

std::string InstalledDataDir() {
  if (!installedDataDir.empty()) return installedDataDir;
  const std::string exe = ExecutableDir();
  if (Exists(exe + "/data")) return exe + "/data";
  // This last candidate is returned without checking that it exists.
  return exe + "/../share/dorvex";
}

std::string ResolveFileName(const std::string& name, FileHome home) {
  std::string found;
  if (FindInDir(".", name, found)) return found;
  if (home == FileHome::DataFile && FindInDir(InstalledDataDir(), name, found)) return found;
  // The unchanged name lets Create make a new file, and makes an open for reading fail with the
  // usual missing-file error.
  return name;
}

int TryOpenRead(DosFile& f, const std::string& name, unsigned recordSize, const std::string& where,
                FileHome home) {
  f = DosFile{};
  f.path = ResolveFileName(name, home);
  f.recordSize = recordSize;
  f.where = where;
  struct stat st;
  // On Linux fopen can open a directory for reading and only the later reads fail, so a directory
  // is refused here.
  if (stat(f.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 5;
  f.fp = std::fopen(f.path.c_str(), "rb");
  if (!f.fp) return OpenError(f.path, errno);
  return 0;
}

void OpenRead(DosFile& f, const std::string& name, unsigned recordSize, const std::string& where,
              FileHome home) {
  if (int code = TryOpenRead(f, name, recordSize, where, home)) Fail(f, code);
}

void Create(DosFile& f, const std::string& name, unsigned recordSize, const std::string& where) {
  f = DosFile{};
  f.path = ResolveFileName(name);
  f.recordSize = recordSize;
  f.where = where;
  f.fp = std::fopen(f.path.c_str(), "wb");
  if (!f.fp) Fail(f, OpenError(f.path, errno));
}

void CreateReplacing(DosFile& f, const std::string& name, unsigned recordSize,
                     const std::string& where) {
  f = DosFile{};
  f.finalPath = ResolveFileName(name);
  // The temporary file lies in the target's own directory, so the rename in Close stays within one
  // file system and can replace the target in one step.
  f.path = f.finalPath + ".new";
  f.recordSize = recordSize;
  f.where = where;
  f.replacing = true;
  f.fp = std::fopen(f.path.c_str(), "wb");
  if (!f.fp) Fail(f, OpenError(f.path, errno));
  unfinished.insert(f.path);
}

void ReadRecord(DosFile& f, void* buffer) {
  if (std::fread(buffer, 1, f.recordSize, f.fp) != f.recordSize) Fail(f, 100);
}

void WriteRecord(DosFile& f, const void* buffer) {
  // Flushing after each record brings a full disk to light at this write and not at some later
  // one.
  if (std::fwrite(buffer, 1, f.recordSize, f.fp) != f.recordSize || std::fflush(f.fp) != 0)
    Fail(f, 101);
}

bool AtEnd(DosFile& f) {
  // The end shows only when a read fails, so one byte is read and pushed back, leaving the
  // position as it was.
  int c = std::fgetc(f.fp);
  if (c == EOF) return true;
  std::ungetc(c, f.fp);
  return false;
}

// Ctrl-Z ends a text file, as the DOS run-time library reads it.
bool ReadLine(DosFile& f, std::string& line) {
  constexpr int CtrlZ = 0x1A;
  line.clear();
  int c = std::fgetc(f.fp);
  if (c == EOF || c == CtrlZ) {
    if (std::ferror(f.fp)) Fail(f, 100);
    // Put back so that the next call stops at the same Ctrl-Z and also reports the end.
    if (c == CtrlZ) std::ungetc(c, f.fp);
    return false;
  }
  while (c != EOF && c != CtrlZ && c != '\n' && c != '\r') {
    // Characters past the 255th are read but dropped, so an overlong line is cut and its tail does
    // not turn up as the next line.
    if (line.size() < 255) line.push_back(char(c));
    c = std::fgetc(f.fp);
  }
  if (c == CtrlZ) std::ungetc(c, f.fp);
  if (c == '\r') {
    // CR LF counts as one line end. After a lone CR the character belongs to the next line and is
    // put back.
    int next = std::fgetc(f.fp);
    if (next != '\n' && next != EOF) std::ungetc(next, f.fp);
  }
  return true;
}

void WriteLine(DosFile& f, const std::string& line) {
  std::string text = line + "\r\n";
  if (std::fwrite(text.data(), 1, text.size(), f.fp) != text.size() || std::fflush(f.fp) != 0)
    Fail(f, 101);
}

void Close(DosFile& f) {
  if (!f.fp) return;
  std::FILE* fp = f.fp;
  // Cleared before any step that can fail, so another Close of the same file returns at once.
  f.fp = nullptr;
  bool writing = f.replacing;
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (writing && (std::fflush(fp) != 0 || fsync(fileno(fp)) != 0)) {
    // Taken before fclose, which may overwrite errno.
    int code = DosErrorFromErrno(errno);
    std::fclose(fp);
    Fail(f, code);
  }
  if (std::fclose(fp) != 0) Fail(f, DosErrorFromErrno(errno));
  if (writing) {
    if (std::rename(f.path.c_str(), f.finalPath.c_str()) != 0) Fail(f, DosErrorFromErrno(errno));
    unfinished.erase(f.path);
    CurrentHost().FileSaved();
  }
}

void RemoveUnfinishedFiles() {
  for (const std::string& path : unfinished) std::remove(path.c_str());
  unfinished.clear();
}
