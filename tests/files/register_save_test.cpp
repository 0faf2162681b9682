// The player register as an ordinary player saves it: refused where DOS could
// not write, written in place where DOS wrote in place, never through a link
// someone else planted, and nothing it cannot hold is dropped.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "files_fixture.h"

namespace {

TEST_F(FileRun, ARegisterThePlayerMayNotWriteIsRefusedAndLeftByteForByte) {
  // Mode 000 cannot be read either: the register loads empty, Ann is new.
  const struct {
    const char* what;
    fs::perms mode;
  } cases[] = {{"read-only", fs::perms(0444)}, {"no access at all", fs::perms(0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundOff();
    const std::string before = PlayerRecord("Bob", 3, 7, 9);
    Write("dorvex.dat", before);
    fs::permissions(At("dorvex.dat"), c.mode);
    EXPECT_EQ(game_.Run(NewAnn), 5);
    EXPECT_NE(game_.Out().find("Runtime error 5 at SavePlayers\ndorvex.dat: Permission denied"),
              std::string::npos)
        << game_.Out();
    fs::permissions(At("dorvex.dat"), fs::perms(0600));
    EXPECT_EQ(Read("dorvex.dat"), before);
    EXPECT_EQ(OtherEntries({"dorvex.dat", "dorvex.cfg"}), 0) << "no temporary file left";
    fs::remove(At("dorvex.dat"));
  }
}

TEST_F(FileRun, AWritableRegisterInADirectoryThePlayerCannotWriteIsWrittenInPlace) {
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Bob", 3, 7, 9));
  const ino_t inode = Stat("dorvex.dat").st_ino;
  fs::permissions(game_.PlayDir(), fs::perms(0555));
  EXPECT_EQ(game_.Run(NewAnn), 0) << game_.Out();
  fs::permissions(game_.PlayDir(), fs::perms(0755));
  EXPECT_EQ(Read("dorvex.dat"), PlayerRecord("Bob", 3, 7, 9) + PlayerRecord("Ann", 0, 4, 0));
  EXPECT_EQ(Stat("dorvex.dat").st_ino, inode);
}

TEST_F(FileRun, AnInPlaceSaveOnAFullDiskLeavesTheRegisterByteForByte) {
  // 178 players are 4,094 bytes; with Ann the register would outgrow the 4 KiB
  // the disk has left.
  std::string players;
  for (int i = 0; i < 178; ++i) players += PlayerRecord("P" + std::to_string(i), 1, 4, 0);
  const struct {
    const char* why;  // the save is in place because
    bool hardLinked;
  } cases[] = {{"the directory is not the player's to write", false},
               {"the register has a second name", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SoundOff();
    Write("dorvex.dat", players);
    if (c.hardLinked) fs::create_hard_link(At("dorvex.dat"), At("backup.dat"));
    if (!c.hardLinked) fs::permissions(game_.PlayDir(), fs::perms(0555));
    EXPECT_EQ(game_.Run(NewAnn, {}, "ulimit -f 8; trap '' XFSZ;"), 101) << game_.Out();
    fs::permissions(game_.PlayDir(), fs::perms(0755));
    EXPECT_NE(game_.Out().find("Runtime error 101 at SavePlayers\ndorvex.dat: "), std::string::npos)
        << game_.Out();
    EXPECT_EQ(Read("dorvex.dat"), players);
    EXPECT_EQ(game_.Run(NewAnn), 0) << "the next run reads it: " << game_.Out();
    EXPECT_EQ(Read("dorvex.dat"), players + PlayerRecord("Ann", 0, 4, 0));
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) fs::remove(e.path());
  }
}

TEST_F(FileRun, ARegisterThatIsThereButCannotBeReadIsNeverWrittenOver) {
  if (!Unprivileged::AsRoot()) GTEST_SKIP() << "a mode 0200 file is readable to its owner as root";
  SoundOff();
  const std::string players = PlayerRecord("Bob", 3, 7, 9) + PlayerRecord("Cy", 1, 4, 2);
  Write("dorvex.dat", players);
  fs::permissions(At("dorvex.dat"), fs::perms(0200));  // the player may write it, not read it
  EXPECT_EQ(game_.Run(NewAnn), 5);
  EXPECT_NE(game_.Out().find("Runtime error 5 at SavePlayers\ndorvex.dat: Permission denied; it "
                             "could not be read at start-up, so it is not written over"),
            std::string::npos)
      << game_.Out();
  EXPECT_EQ(Unprivileged::Slurp(At("dorvex.dat")), players);
  EXPECT_EQ(OtherEntries({"dorvex.dat", "dorvex.cfg"}), 0) << "no temporary file left";
}

TEST_F(FileRun, TheRegistersModeIsKept) {
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Ann", 0, 4, 0));
  fs::permissions(At("dorvex.dat"), fs::perms(0600));
  ASSERT_EQ(game_.Run(AnnPlays), 0) << game_.Out();
  EXPECT_EQ(Read("dorvex.dat"), PlayerRecord("Ann", 1, 4, 0));
  EXPECT_EQ(Stat("dorvex.dat").st_mode & 07777, 0600u);
  EXPECT_EQ(Stat("dorvex.dat").st_uid, game_.Uid());
}

// The link rule: another user's link is followed only in a directory that no
// one but its owner can write. Group-writable shares count as shared.
TEST_F(FileRun, ALinkAnotherUserPlantedInASharedDirectoryIsNotFollowed) {
  if (!Unprivileged::AsRoot()) GTEST_SKIP() << "needs a second user to plant the link";
  const struct {
    const char* what;
    fs::perms mode;
  } shares[] = {{"sticky, everyone may write (/tmp)", fs::perms(01777)},
                {"the group may write", fs::perms(0775)},
                {"the group may write, set-group-id", fs::perms(02775)}};
  for (const auto& share : shares) {
    SCOPED_TRACE(share.what);
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) fs::remove(e.path());
    fs::permissions(game_.PlayDir(), share.mode);
    SoundOff();
    // The player's own register kept elsewhere; the link is root's.
    const fs::path victim = game_.PlayDir().parent_path() / "victim";
    const std::string precious = PlayerRecord("Vic", 1, 2, 3);
    std::ofstream(victim, std::ios::binary) << precious;
    game_.Chown(victim);
    fs::permissions(victim, fs::perms(0600));
    fs::create_symlink(victim, At("dorvex.dat"));
    // Recorded as well: the recording must not carry the player's file away.
    EXPECT_EQ(game_.Run(NewAnn, {}, "export DORVEX_RECORD=rec.txt;"), 5);
    EXPECT_NE(game_.Out().find("Runtime error 5 at SavePlayers\ndorvex.dat: a symbolic link"),
              std::string::npos)
        << game_.Out();
    EXPECT_EQ(Unprivileged::Slurp(victim), precious);
    EXPECT_TRUE(fs::is_symlink(At("dorvex.dat")));
    const std::string recording = Read("rec.txt");
    EXPECT_NE(recording.find("file:dorvex.dat:none\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find("566963"), std::string::npos) << "Vic's record, in hex";
    fs::remove(victim);
  }
  fs::permissions(game_.PlayDir(), fs::perms(0755));
}

// A directory the player may enter and write but not list (mode 0300): the
// register is found under the spellings the game itself uses, not made again.
TEST_F(FileRun, InADirectoryThatCannotBeListedTheRegisterIsFoundNotMadeTwice) {
  if (!Unprivileged::AsRoot()) GTEST_SKIP() << "root lists every directory";
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Bob", 3, 7, 9));
  fs::permissions(game_.PlayDir(), fs::perms(0300));
  EXPECT_EQ(game_.Run(NewAnn), 0) << game_.Out();
  fs::permissions(game_.PlayDir(), fs::perms(0755));
  EXPECT_EQ(Read("dorvex.dat"), PlayerRecord("Bob", 3, 7, 9) + PlayerRecord("Ann", 0, 4, 0));
  EXPECT_EQ(OtherEntries({"dorvex.dat", "dorvex.cfg"}), 0) << "no DORVEX.dat beside it";
}

// Entries that are not regular files are refused from a look at them, never
// opened: opening a device may do something, and opening a FIFO wakes its writer.
TEST_F(FileRun, AFifoInPlaceOfAFileIsNeverOpened) {
  const struct {
    const char* name;
    int exit;
  } cases[] = {{"dorvex.dat", 5}, {"dorvex.mod", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(game_.PlayDir())) fs::remove(e.path());
    Write("dorvex.cfg", "sound=\r\non\r\n");
    const std::string fifo = At(c.name).string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    game_.Chown(fifo);
    std::atomic<bool> opened{false};
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);  // returns once someone opens it to read
      opened = true;
      if (fd >= 0) close(fd);
    });
    EXPECT_EQ(game_.Run(NewAnn, {}, "", false, 20), c.exit) << game_.Out();
    EXPECT_FALSE(opened) << "the game opened the FIFO";
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    writer.join();
    close(reader);
  }
}

TEST_F(FileRun, TwoSpellingsOfTheRegisterAreOneFileTheFirstInByteOrder) {
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Ann", 5, 6, 7));
  Write("DORVEX.dat", PlayerRecord("Ann", 1, 4, 2));
  ASSERT_EQ(game_.Run(AnnPlays), 0) << game_.Out();
  EXPECT_EQ(Read("DORVEX.dat"), PlayerRecord("Ann", 2, 4, 2)) << "read and written as one";
  EXPECT_EQ(Read("dorvex.dat"), PlayerRecord("Ann", 5, 6, 7));
  EXPECT_NE(game_.Err().find("DORVEX.dat, dorvex.dat; using DORVEX.dat"), std::string::npos)
      << game_.Err();
}

TEST_F(FileRun, RecordsPastThe255thAreWrittenBackAfterTheSortedOnes) {
  SoundOff();
  std::string file, firstSorted;
  for (int i = 300; i > 0; --i) file += PlayerRecord("P" + std::to_string(i), int16_t(i), 4, 0);
  const std::string tail = file.substr(255 * 23) + "cut";  // records 256-300 and a part record
  file += "cut";
  Write("dorvex.dat", file);
  ASSERT_EQ(game_.Run("Space P 2 9 9 Enter x 1 Esc y x 5"), 0) << game_.Out();
  const std::string saved = Read("dorvex.dat");
  ASSERT_EQ(saved.size(), file.size());
  EXPECT_EQ(saved.substr(255 * 23), tail);
  // The 255 loaded ones (P300 down to P46) are sorted, and P299 played one game.
  EXPECT_EQ(saved.substr(0, 23), PlayerRecord("P100", 100, 4, 0));
  EXPECT_NE(saved.find(PlayerRecord("P299", 300, 4, 0)), std::string::npos);
  EXPECT_NE(game_.Err().find("kept"), std::string::npos) << game_.Err();
}

// A huge register (here 1 GiB, almost all of it a hole) is saved without
// holding what lies past the 255th record: the tail goes from the old file to
// the new one a piece at a time.
TEST_F(FileRun, AHugeTailIsCopiedFromTheOldFileNotHeldInMemory) {
  SoundOff();
  std::string players;
  for (int i = 1; i <= 255; ++i) players += PlayerRecord("P" + std::to_string(1000 + i), 1, 4, 0);
  Write("dorvex.dat", players);
  constexpr off_t Size = off_t(1) << 30;
  const std::string end = "the very end";
  {
    const int fd = open(At("dorvex.dat").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "tail", 4, 255 * 23), 4);
    ASSERT_EQ(pwrite(fd, end.data(), end.size(), Size - off_t(end.size())),
              ssize_t(end.size()));
    close(fd);
  }
  ASSERT_EQ(game_.Run("Space P 1 0 0 1 Enter x 1 Esc y x 5"), 0) << game_.Out();
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kilobytes at the peak";
  ASSERT_EQ(fs::file_size(At("dorvex.dat")), std::uintmax_t(Size));
  const int fd = open(At("dorvex.dat").c_str(), O_RDONLY);
  const auto piece = [fd](off_t at, size_t n) {
    std::string bytes(n, '\0');
    bytes.resize(size_t(std::max<ssize_t>(0, pread(fd, bytes.data(), n, at))));
    return bytes;
  };
  EXPECT_EQ(piece(0, 23), PlayerRecord("P1001", 2, 4, 0));
  EXPECT_EQ(piece(255 * 23, 4), "tail");
  EXPECT_EQ(piece(Size - off_t(end.size()), end.size()), end);
  close(fd);
  EXPECT_LT(Stat("dorvex.dat").st_blocks * 512, 64 << 20) << "the hole stays a hole";
}

TEST_F(FileRun, TwoInstancesSavingInOneDirectoryNeverFailAndLeaveAValidRegister) {
  SoundOff();
  Write("dorvex.dat", PlayerRecord("Ann", 0, 4, 0) + PlayerRecord("Bob", 0, 4, 0));
  Unprivileged other("second");  // its own key script, playing in the same directory
  for (int round = 0; round < 200; ++round) {
    int a = -2, b = -2;
    std::thread first([&] { a = game_.Run(AnnPlays); });
    std::thread second([&] { b = other.Run("Space B o b Enter x 1 Esc y x 5", game_.PlayDir()); });
    first.join();
    second.join();
    ASSERT_EQ(a, 0) << "round " << round << ": " << game_.Out();
    ASSERT_EQ(b, 0) << "round " << round << ": " << other.Out();
    const std::string file = Read("dorvex.dat");
    ASSERT_TRUE(file.size() == 2 * 23 && file.substr(1, 3) == "Ann" && file.substr(24, 3) == "Bob")
        << "round " << round;
  }
  EXPECT_EQ(OtherEntries({"dorvex.dat", "dorvex.cfg"}), 0) << "no temporary file left";
}
}  // namespace
