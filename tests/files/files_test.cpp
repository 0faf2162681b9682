// Files: names without regard to case, the data directory, and the run-time error reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/files.h"
#include "pc/host.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
// These tests drive DosFile through its whole cycle of open, records or text lines, and Close, in
// a scratch directory that SetUp enters. Writing starts with CreateReplacing and takes effect
// under the file's name at Close, which is also when the host is told. TryOpenRead returns an
// error number, while the other calls end the process with it, so those failures run as death
// tests. The installed data directory and the host are settings that outlast a test, so the tests
// that change them put them back.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Enter();
  }
  // Inside the fixture this hides the WriteBytes that takes a DosFile, so test files are made
  // without the code under test.
  static void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  ScratchDir dir_{"files"};
};


TEST_F(Files, NamesMatchWithoutRegardToCaseSoReadAndWriteNamesAreOneFile) {
  DosFile f;
  char record[3] = {'a', 'b', 'c'};
  CreateReplacing(f, ResolveFileName("DORVEX.dat"), 3, "test");
  WriteRecord(f, record);
  Close(f);
  // The reader passes its own spelling straight in and still finds DORVEX.dat; the writer resolves
  // the name first.
  ASSERT_EQ(TryOpenRead(f, "dorvex.dat", 3, "test"), 0);
  char back[3];
  ReadRecord(f, back);
  EXPECT_TRUE(AtEnd(f));
  Close(f);
  EXPECT_EQ(std::string(back, 3), "abc");
  CreateReplacing(f, ResolveFileName("Dorvex.DAT"), 3, "test");  // the existing file, not a second one
  Close(f);
  int entries = 0;
  for (auto& e : fs::directory_iterator(".")) entries += e.path().filename() == "DORVEX.dat";
  EXPECT_EQ(entries, 1);
  // No record was written before this Close, so a size of 0 shows that the file holding "abc" was
  // the one replaced.
  EXPECT_EQ(fs::file_size("DORVEX.dat"), 0u);
}

TEST_F(Files, ReplacingWriteLeavesTheOldFileUntilItIsComplete) {
  WriteBytes("dorvex.dat", "old!");
  DosFile f;
  CreateReplacing(f, ResolveFileName("DORVEX.dat"), 2, "test");
  WriteRecord(f, "ne");
  // Read between the write and Close, while the save is still unfinished.
  std::ifstream before("dorvex.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old!");
  Close(f);
  std::ifstream after("dorvex.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "ne");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
      << "nothing left beside it";
}

TEST_F(Files, TextLinesEndWithCrLfAndReadBackWithoutThem) {
  DosFile f;
  CreateReplacing(f, "dorvex.cfg", 1, "test");
  WriteLine(f, "sound=");
  WriteLine(f, "on");
  Close(f);
  // The raw bytes are checked because ReadLine strips the line ends and would not show which ones
  // were written.
  std::ifstream raw("dorvex.cfg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), {}), "sound=\r\non\r\n");
  OpenRead(f, "DORVEX.CFG", 1, "test");
  std::string line;
  EXPECT_TRUE(ReadLine(f, line));
  EXPECT_EQ(line, "sound=");
  EXPECT_TRUE(ReadLine(f, line));
  EXPECT_EQ(line, "on");
  EXPECT_FALSE(ReadLine(f, line));
  // A read at the end also clears the string, so "on" does not linger from the call before.
  EXPECT_EQ(line, "");
  Close(f);
}

TEST_F(Files, CtrlZEndsATextFile) {
  // The byte 0x1A is Ctrl-Z. It stands in the middle of a line, so "on" before it still counts as
  // a line and "more" is not reached.
  WriteBytes("dorvex.cfg", "sound=\r\non\x1a\r\nmore\r\n");
  DosFile f;
  OpenRead(f, "dorvex.cfg", 1, "test");
  std::string line;
  EXPECT_TRUE(ReadLine(f, line));
  EXPECT_TRUE(ReadLine(f, line));
  EXPECT_EQ(line, "on");
  EXPECT_FALSE(ReadLine(f, line));
  // Asked again, the end still holds: the second call does not step past the mark.
  EXPECT_FALSE(ReadLine(f, line));
  Close(f);
}

TEST_F(Files, FailuresEndWithTheDosErrorNumber) {
  DosFile f;
  // The number tells the cases apart: 2 for a missing file, 3 for a missing directory on the way,
  // 5 for a name that is itself a directory.
  EXPECT_EQ(TryOpenRead(f, "missing.dat", 1, "test"), 2);
  EXPECT_EQ(TryOpenRead(f, "nodir/x.dat", 1, "test"), 3);
  fs::create_directory("adir");
  EXPECT_EQ(TryOpenRead(f, "adir", 1, "test"), 5);
  EXPECT_EXIT(REPORTED(OpenRead(f, "missing.dat", 1, "LoadPictures")),
              ::testing::ExitedWithCode(2), "Runtime error 2 at LoadPictures");
  // The report names the temporary file, since creating that is what fails. Its number is matched
  // by a pattern because the pid is the child's.
  EXPECT_EXIT(REPORTED(CreateReplacing(f, "nodir/x.dat", 1, "SavePlayers")),
              ::testing::ExitedWithCode(3),
              "Runtime error 3 at SavePlayers\nnodir/x.dat.[0-9]+.tmp: No such file or directory");
  // Of 30 bytes the first record takes 23, leaving 7, so the second read comes up short.
  WriteBytes("short.dat", std::string(30, 'x'));
  EXPECT_EXIT(REPORTED({
                DosFile g;
                OpenRead(g, "short.dat", 23, "LoadPlayers");
                char buf[23];
                ReadRecord(g, buf);
                ReadRecord(g, buf);
              }),
              ::testing::ExitedWithCode(100), "Runtime error 100 at LoadPlayers");
  // The loop offers 200 * 23 = 4,600 bytes, and the block has no Close, so the failure has to
  // surface without one.
  EXPECT_EXIT(REPORTED({
                DosFile g;
                LimitFileSize();
                CreateReplacing(g, "dorvex.dat", 23, "SavePlayers");
                char buf[23] = {0};
                for (int i = 0; i < 200; ++i) WriteRecord(g, buf);
              }),
              ::testing::ExitedWithCode(101), "Runtime error 101 at SavePlayers");
}

TEST_F(Files, DataFilesAreFoundInTheCurrentDirectoryFirst) {
  WriteBytes("DORVEX.TEK", "here");
  // The result is the spelling found on disk, not the one asked for.
  EXPECT_EQ(ResolveFileName("dorvex.tek", FileHome::DataFile), "DORVEX.TEK");
  const std::string installed = ResolveFileName("no-such-data-file", FileHome::DataFile);
  EXPECT_EQ(installed, "no-such-data-file") << "a missing file keeps its name, so opening it fails with 2";
}

TEST_F(Files, AnExplicitDataDirectoryIsSearchedAndAnEmptyOneRestoresTheDefault) {
  const std::string before = InstalledDataDir();
  fs::create_directory("share");
  WriteBytes("share/Dorvex.Mod", "m");
  SetInstalledDataDir((dir_ / "share").string());
  EXPECT_EQ(InstalledDataDir(), (dir_ / "share").string());
  // Nothing here matches, so the search moves on to the set directory and returns its path with
  // the spelling on disk.
  EXPECT_EQ(ResolveFileName("dorvex.mod", FileHome::DataFile), (dir_ / "share/Dorvex.Mod").string());
  SetInstalledDataDir("");
  EXPECT_EQ(InstalledDataDir(), before);
}

// Counts the saves the host is told of.
class SaveCounter : public Host {
 public:
  void WaitForKey() override {}
  void FileSaved() override { ++saves; }
  int saves = 0;
};

TEST_F(Files, TheHostHearsOfEveryCompletedSaveAndOfNoRead) {
  SaveCounter host;
  SetHost(&host);
  DosFile f;
  CreateReplacing(f, "DORVEX.dat", 2, "test");
  WriteRecord(f, "ab");
  EXPECT_EQ(host.saves, 0) << "not before the file is in place";
  Close(f);
  EXPECT_EQ(host.saves, 1);
  OpenRead(f, "dorvex.dat", 2, "test");
  Close(f);
  // Closing a file opened for reading leaves the count at 1.
  EXPECT_EQ(host.saves, 1);
  // The host is a local object, so it must be withdrawn before it goes out of scope, or later
  // saves would call a destroyed one.
  SetHost(nullptr);
}
}  // namespace
