// Files as the run-time library offers them: typed and untyped files with a
// fixed record size, and text files by lines. Names match without regard to
// case. Every failure ends the program with the run-time error report, except
// where a Try... call lets the caller handle a failed open.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

enum class FileHome { CurrentDir, DataFile };  // DataFile: current dir, then the installed data dir

struct DosFile {
  std::string path;       // resolved host path
  std::FILE* fp = nullptr;
  unsigned recordSize = 1;
  bool replacing = false;  // written beside the target and put in place on Close
  std::string finalPath;
  std::string where;       // the code location its error reports name
};

// Host path for a DOS file name: an existing entry of the directory that matches
// without regard to case, or the name as given.
std::string ResolveFileName(const std::string& name, FileHome home = FileHome::CurrentDir);

// Open for reading; returns the DOS error number (0 when it opened).
int TryOpenRead(DosFile& f, const std::string& name, unsigned recordSize,
                const std::string& where, FileHome home = FileHome::CurrentDir);
void OpenRead(DosFile& f, const std::string& name, unsigned recordSize,
              const std::string& where, FileHome home = FileHome::CurrentDir);
// Create anew (replacing a file of that name).
void Create(DosFile& f, const std::string& name, unsigned recordSize, const std::string& where);
// Create beside the file and replace it on Close only when everything was written,
// so a failed save leaves the previous file intact.
void CreateReplacing(DosFile& f, const std::string& name, unsigned recordSize,
                     const std::string& where);

void ReadRecord(DosFile& f, void* buffer);         // 100 when it comes short
void WriteRecord(DosFile& f, const void* buffer);  // 101 when it comes short
bool AtEnd(DosFile& f);
bool ReadLine(DosFile& f, std::string& line);      // false at end of file (line empty)
void WriteLine(DosFile& f, const std::string& line);  // ends with CR LF
void Close(DosFile& f);

// Errors of the host mapped to the numbers DOS would report.
int DosErrorFromErrno(int err);

// Directory of the installed data files (dorvex.tek, dorvex.log, dorvex.mod):
// the one set by SetInstalledDataDir, else data/ beside the executable, else
// <prefix>/share/dorvex.
std::string InstalledDataDir();
// Sets the installed data directory explicitly (hosts without /proc/self/exe,
// such as the browser); an empty dir goes back to the default search.
void SetInstalledDataDir(const std::string& dir);
