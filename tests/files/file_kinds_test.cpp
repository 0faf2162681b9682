// Entries that are not regular files in place of the data files, picture files
// that claim more than they hold, and a first write of the sound setting file
// that is cut short: nothing hangs, nothing is read past, nothing is left empty.
#include <sys/stat.h>
#include <unistd.h>

#include "files_fixture.h"

namespace {
const char* const Question = "Choose sound:";

// Each data file's name taken by a FIFO or a link to a device.
TEST_F(FileRun, AnEntryThatIsNotARegularFileNeverHangsAndIsAFileThatCannotBeOpened) {
  enum Kind { Fifo, ZeroDevice };
  const struct {
    const char* name;
    Kind kind;
    const char* keys;
    int exit;
    const char* said;  // on the console ("" for nothing in particular)
  } cases[] = {
      // The register loads empty and is never written.
      {"dorvex.dat", Fifo, NewAnn, 5, "Runtime error 5 at SavePlayers\ndorvex.dat: not a regular file"},
      {"dorvex.dat", ZeroDevice, NewAnn, 5, "Runtime error 5 at SavePlayers\n/dev/zero: not a regular file"},
      // A first run: the question, and the new file takes the entry's place.
      {"dorvex.cfg", Fifo, "Space 0 A n n Enter y x 5", 0, Question},
      {"dorvex.cfg", ZeroDevice, "Space 0 A n n Enter y x 5", 0, Question},
      // No music; the game goes on.
      {"dorvex.mod", Fifo, NewAnn, 0, ""},
      {"dorvex.tek", Fifo, NewAnn, 5, "Runtime error 5 at LoadPictures\ndorvex.tek: not a regular file"},
      {"dorvex.log", Fifo, NewAnn, 5, "Runtime error 5 at PlayIntro\ndorvex.log: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == Fifo ? " as a FIFO" : " linked to /dev/zero"));
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) fs::remove(e.path());
    if (std::string(c.name) != "dorvex.cfg") Write("dorvex.cfg", "sound=\r\non\r\n");
    if (c.kind == Fifo)
      ASSERT_EQ(mkfifo(At(c.name).c_str(), 0666), 0);
    else
      fs::create_symlink("/dev/zero", At(c.name));
    game_.Chown(At(c.name));
    EXPECT_EQ(game_.Run(c.keys, {}, "", false, 20), c.exit) << game_.Out() << game_.Err();
    EXPECT_NE(game_.Out().find(c.said), std::string::npos) << game_.Out();
    if (std::string(c.name) == "dorvex.cfg") {
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(At("dorvex.cfg"))));
      EXPECT_EQ(Read("dorvex.cfg"), "sound=\r\noff\r\n");
    } else {
      EXPECT_EQ(fs::symlink_status(At(c.name)).type(),
                c.kind == Fifo ? fs::file_type::fifo : fs::file_type::symlink);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
  }
}

TEST_F(FileRun, APictureRecordThatClaimsMoreThanItHoldsEndsTheRunWithError100) {
  const struct {
    const char* file;
    int record;  // from 1
    unsigned recordSize;
    int w, h;
    const char* said;
  } cases[] = {
      {"dorvex.log", 21, 5206, 570, 440,
       "Runtime error 100 at PlayIntro\ndorvex.log: picture 21 claims 570 x 440 pixels"},
      {"dorvex.tek", 3, 7206, 120, 121,
       "Runtime error 100 at LoadPictures\ndorvex.tek: picture 3 claims 120 x 121 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) fs::remove(e.path());
    SoundOff();
    std::string bytes = Unprivileged::Slurp(fs::path(DORVEX_DATA_DIR) / c.file);
    const size_t at = size_t(c.record - 1) * c.recordSize;
    ASSERT_GE(bytes.size(), at + 4);
    bytes[at] = char((c.w - 1) & 0xFF);
    bytes[at + 1] = char((c.w - 1) >> 8);
    bytes[at + 2] = char((c.h - 1) & 0xFF);
    bytes[at + 3] = char((c.h - 1) >> 8);
    Write(c.file, bytes);  // in the current directory, it is used before the installed one
    EXPECT_EQ(game_.Run(NewAnn), 100) << game_.Out() << game_.Err();
    EXPECT_NE(game_.Out().find(c.said), std::string::npos) << game_.Out();
    EXPECT_EQ(game_.Err().find("AddressSanitizer"), std::string::npos) << game_.Err();
  }
}

TEST_F(FileRun, AFirstWriteOfTheSoundSettingThatIsCutLeavesNoFileAndTheNextRunAsksAgain) {
  const struct {
    const char* what;
    const char* shell;
    int exit;
  } cuts[] = {
      {"killed by the file size limit while writing", "ulimit -f 0;", -1},
      {"a full disk", "ulimit -f 0; trap '' XFSZ;", 101},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    EXPECT_EQ(game_.Run("Space 1 A n n Enter y x 5", {}, cut.shell, true), cut.exit);
    EXPECT_FALSE(fs::exists(fs::symlink_status(At("dorvex.cfg"))));
    EXPECT_EQ(game_.Run("Space 0 A n n Enter y x 5"), 0) << game_.Out();
    EXPECT_NE(game_.Out().find(Question), std::string::npos) << game_.Out();
    EXPECT_EQ(Read("dorvex.cfg"), "sound=\r\noff\r\n");
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) fs::remove(e.path());
  }
}
}  // namespace
