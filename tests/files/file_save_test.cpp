// Saving over links and shared names: what a save writes and what it leaves alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/files.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
// Each test runs in a scratch directory entered by SetUp, so the relative names stay inside it.
// Save makes a complete save, and the tests then look at the directory itself: which file received
// the bytes, which links remain, what mode and owner the file has. A save takes one of two routes,
// putting a new file in the old one's place or writing into the old file when it has a second hard
// link, and DosFile's inPlace tells which. Saves that must fail run as death tests, so the parent
// process can inspect what they left.
class FileSave : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Save(const std::string& path, const std::string& bytes) {
    DosFile f;
    // With a record size of 1 the bytes can have any length. KeepRestOfOldFile is not called, so a
    // shorter save also shortens the file.
    CreateReplacing(f, path, 1, "test");
    WriteBytes(f, bytes);
    Close(f);
  }
  ScratchDir dir_{"file_save"};
};

TEST_F(FileSave, LinksPlantedAtTheTemporaryNamesAreNeverFollowed) {
  Write("DORVEX.dat", "old");
  Write("victim", "precious");
  const std::string pid = std::to_string(getpid());
  // The save runs in this process, so its temporary names carry this pid. With the plain name and
  // number 1 both taken, the next one to try is number 2, which is checked below.
  fs::create_symlink("victim", "DORVEX.dat." + pid + ".tmp");
  fs::create_symlink("victim", "DORVEX.dat." + pid + ".1.tmp");
  fs::create_symlink("victim", "DORVEX.dat.new");
  fs::create_directory("dorvex.dat.new");
  Save("DORVEX.dat", "new");
  EXPECT_EQ(Read("DORVEX.dat"), "new");
  EXPECT_EQ(Read("victim"), "precious");
  EXPECT_TRUE(fs::is_symlink("DORVEX.dat." + pid + ".tmp"));
  EXPECT_TRUE(fs::is_symlink("DORVEX.dat." + pid + ".1.tmp"));
  EXPECT_TRUE(fs::is_symlink("DORVEX.dat.new"));
  EXPECT_FALSE(fs::exists("DORVEX.dat." + pid + ".2.tmp")) << "the temporary file is gone";
}

TEST_F(FileSave, TheUsersOwnLinkIsFollowedAndStaysALink) {
  fs::create_directory("store");
  Write("store/real.dat", "old");
  fs::create_symlink("store/real.dat", "DORVEX.dat");
  Save("DORVEX.dat", "new");
  EXPECT_TRUE(fs::is_symlink("DORVEX.dat"));
  EXPECT_EQ(Read("store/real.dat"), "new");
  // A count of one means real.dat is alone: no temporary file stayed beside the link's target.
  EXPECT_EQ(std::distance(fs::directory_iterator("store"), fs::directory_iterator()), 1);
}

TEST_F(FileSave, AFileWithOtherHardLinksIsWrittenInPlace) {
  Write("DORVEX.dat", "a longer old text");
  fs::create_hard_link("DORVEX.dat", "backup.dat");
  Save("DORVEX.dat", "new");
  // Reading through the other name is the proof: a new file put in place under DORVEX.dat would
  // leave backup.dat with the old text.
  EXPECT_EQ(Read("backup.dat"), "new") << "one file under both names, cut to its new length";
  EXPECT_EQ(fs::hard_link_count("DORVEX.dat"), 2u);
}

// What a save keeps of the old file follows the new records, whichever way the
// file is written.
TEST_F(FileSave, TheRestOfTheOldFileIsKeptAfterTheNewBytes) {
  const struct {
    const char* how;
    bool hardLinked;  // written in place
    const char* old;
    const char* written;
    const char* after;
  } cases[] = {
      {"beside", false, "AAAABBBB", "xxxx", "xxxxBBBB"},
      {"in place", true, "AAAABBBB", "xxxx", "xxxxBBBB"},
      {"beside, old file shorter", false, "AA", "xxxx", "xxxx"},
      {"in place, old file shorter", true, "AA", "xxxx", "xxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The name left by an in-place round must go first, or the next round's file would still have
    // two links and be written in place too.
    fs::remove("other.dat");
    Write("DORVEX.dat", c.old);
    if (c.hardLinked) fs::create_hard_link("DORVEX.dat", "other.dat");
    DosFile f;
    CreateReplacing(f, "DORVEX.dat", 1, "test");
    EXPECT_EQ(f.inPlace, c.hardLinked);
    WriteBytes(f, c.written);
    // The call belongs after the last write and before Close, because the bytes written so far
    // decide where the rest begins: 4 of 8 written keeps BBBB, while 4 written over an old 2 keeps
    // nothing.
    KeepRestOfOldFile(f);
    Close(f);
    EXPECT_EQ(Read("DORVEX.dat"), c.after);
  }
}

TEST_F(FileSave, AnInPlaceSaveOnAFullDiskLeavesTheOldFileByteForByte) {
  // The new contents are longer than the room the disk has left.
  const std::string old(DiskRoom - 2, 'o');
  // The old text fits with 2 bytes to spare and the new one is 23 too long, so simply writing over
  // it would ruin the old text before the failure showed.
  Write("DORVEX.dat", old);
  fs::create_hard_link("DORVEX.dat", "backup.dat");
  // The limit is set inside the death test's child process, so it does not hamper the tests that
  // follow.
  EXPECT_EXIT(REPORTED({
                LimitFileSize();
                DosFile f;
                CreateReplacing(f, "DORVEX.dat", 1, "SavePlayers");
                WriteBytes(f, std::string(DiskRoom + 23, 'n'));
                Close(f);
              }),
              ::testing::ExitedWithCode(101), "Runtime error 101 at SavePlayers\nDORVEX.dat: ");
  EXPECT_EQ(Read("DORVEX.dat"), old);
  EXPECT_EQ(fs::hard_link_count("DORVEX.dat"), 2u);
}

TEST_F(FileSave, ANewFileGetsTheUsualModeAndAnOldOneKeepsItsModeAndOwner) {
  const mode_t mask = umask(022);
  Save("fresh.dat", "x");
  // The fixed umask makes this predictable: 0666 without 022 is 0644.
  EXPECT_EQ(fs::status("fresh.dat").permissions(), fs::perms(0644));
  Write("kept.dat", "old");
  fs::permissions("kept.dat", fs::perms(0640));
  // Only root can give a file to another user; otherwise the owner to expect is the user running
  // the test.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("kept.dat", 4321, 4321), 0);  // another user's register
  }
  Save("kept.dat", "new");
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat("kept.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, root ? 4321u : geteuid());
  EXPECT_EQ(Read("kept.dat"), "new");
}

TEST_F(FileSave, ADirectoryOfThatNameIsRefusedWithError5NamingIt) {
  fs::create_directory("DORVEX.dat");
  EXPECT_EXIT(REPORTED(Save("DORVEX.dat", "new")), ::testing::ExitedWithCode(5),
              "Runtime error 5 at test\nDORVEX.dat: Is a directory");
  EXPECT_TRUE(fs::is_directory("DORVEX.dat"));
}
}  // namespace
