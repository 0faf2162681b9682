// Files as the run-time library offers them: typed and untyped files with a
// fixed record size, and text files by lines. Names match without regard to
// case. Every failure ends the program with the run-time error report (and a
// line naming the file and the reason), except where a Try... call lets the
// caller handle a failed open.
//
// Only regular files are ever opened: a FIFO, device or directory counts as a
// file that cannot be opened (DOS error 5), so nothing blocks or reads forever.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class FileHome { CurrentDir, DataFile };  // DataFile: current dir, then the installed data dir

// What a save does with an entry of the target's name that is not a regular file.
enum class OtherEntry {
  Refuse,   // error 5, the entry is left alone (the player register)
  Replace,  // the new file takes its place (the sound setting file)
};

struct DosFile {
  std::string path;        // the file being read or written
  std::FILE* fp = nullptr;
  unsigned recordSize = 1;
  std::string where;       // the code location its error reports name
  long recordsRead = 0;
  bool saving = false;     // opened by CreateReplacing
  bool inPlace = false;    // saving over the file itself (no temporary file)
  std::string pending;     // in place: the new contents, written at Close
  bool keepRest = false;   // in place: the old file's bytes past the new ones stay
  std::string finalPath;   // saving: the file that is replaced on Close
  std::string reason;      // why the last Try... open failed
};

// Host path for a DOS file name: an existing entry of the directory that matches
// without regard to case, or the name as given. Of several matching entries the
// one whose name sorts first in byte order is used, and a line on standard
// error names them all.
std::string ResolveFileName(const std::string& name, FileHome home = FileHome::CurrentDir);

// Open for reading; returns the DOS error number (0 when it opened). Only a
// regular file is opened, through the links the link rule allows; f.path is
// then the file read, else the entry refused, and f.reason says why.
int TryOpenRead(DosFile& f, const std::string& name, unsigned recordSize,
                const std::string& where, FileHome home = FileHome::CurrentDir);
void OpenRead(DosFile& f, const std::string& name, unsigned recordSize,
              const std::string& where, FileHome home = FileHome::CurrentDir);

// The link rule, for every read and save: a symbolic link is followed only when
// it is the player's own, or when no one but its directory's owner (and root)
// can write the directory. A link that fails it is a file that cannot be
// opened (error 5).
//
// Starts a save of the file at path (already resolved, used as given) that can
// neither lose nor clobber anything:
// - a link is followed under the link rule; one that fails it is error 5, or,
//   with OtherEntry::Replace, replaced itself;
// - an existing file this user may not write is refused with error 5, untouched;
// - normally the records go to a new temporary file beside the target
//   (<name>.<pid>.tmp, created exclusively, never through a link) with the old
//   file's mode and, where the process may, its owner; Close puts it in place;
// - where the directory cannot be written, or the file has other hard links,
//   the file is written in place, as DOS did; the new contents are held until
//   Close, which reserves their length on the disk first, so that a full disk
//   leaves the old file byte for byte (error 101).
void CreateReplacing(DosFile& f, const std::string& path, unsigned recordSize,
                     const std::string& where, OtherEntry other = OtherEntry::Refuse);
// Ends a save with what the old file holds past the bytes written so far,
// copied straight from it (a piece at a time, holes kept) and never held in
// memory; nothing when the old file is gone or no longer than that. The save
// is complete after Close.
void KeepRestOfOldFile(DosFile& f);

void ReadRecord(DosFile& f, void* buffer);         // 100 when it comes short
void WriteRecord(DosFile& f, const void* buffer);  // 101 when it comes short
std::string ReadRest(DosFile& f);                  // every byte up to the end
void WriteBytes(DosFile& f, const std::string& bytes);
bool AtEnd(DosFile& f);
std::uint64_t BytesLeft(DosFile& f);               // from here to the end of the file
bool ReadLine(DosFile& f, std::string& line);      // false at end of file (line empty)
void WriteLine(DosFile& f, const std::string& line);  // ends with CR LF
void Close(DosFile& f);  // a save is complete (flushed, in place) only after this

// Ends the program with the run-time error report for the file: the DOS line,
// then "<file>: <reason>".
[[noreturn]] void FileError(const DosFile& f, int code, const std::string& reason);

// Errors of the host mapped to the numbers DOS would report.
int DosErrorFromErrno(int err);

// Whether name is one of the game's own files (dorvex.dat, dorvex.cfg,
// dorvex.tek, dorvex.log, dorvex.mod) without regard to case.
bool IsGameFileName(const std::string& name);

// Directory of the installed data files (dorvex.tek, dorvex.log, dorvex.mod):
// the one set by SetInstalledDataDir, else data/ beside the executable, else
// share/dorvex beside its directory, else the one the build was configured to
// install them in.
std::string InstalledDataDir();
// Sets the installed data directory explicitly (hosts without /proc/self/exe,
// such as the browser); an empty dir goes back to the default search.
void SetInstalledDataDir(const std::string& dir);

// Forgets what this run told and left (the clashes of names already reported,
// saves not finished), as at the start of the process; the installed data
// directory a host set stays.
void ResetFiles();

// Reads a whole regular file of at most maxBytes into bytes; false (bytes
// empty) when it is missing, not a regular file, a link the link rule refuses,
// larger or unreadable.
bool ReadWholeRegularFile(std::string path, std::size_t maxBytes, std::string& bytes);

// Writes bytes as the whole of the file at path, never through a link: a file
// made anew where `fresh` (false if anything is there already), else one made
// or written over. False when it cannot be written whole.
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool fresh);
