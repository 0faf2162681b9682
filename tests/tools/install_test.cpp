// The installed game: data files, desktop entry, icon, manual, and the game
// playing from anywhere with the data files of its prefix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller. Binary mode keeps the gzip and PNG bytes and the \r\n line ends
// unchanged.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The install runs once for the suite and its result is shared through the static members; a test
// that writes does so beside the prefix, under root_.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("dorvex_install_" + std::to_string(getpid()));
    fs::remove_all(root_);
    const fs::path build = fs::path(DORVEX_BINARY).parent_path();
    const std::string command = "cmake --install '" + build.string() + "' --prefix '" +
                                (root_ / "prefix").string() + "' > '" + (root_ / "install.log").string() + "' 2>&1";
    // This must come before the command runs: the shell opens install.log inside root_ before
    // cmake starts.
    fs::create_directories(root_);
    // The result is only recorded here; SetUp() then fails each test with the install log and its
    // body does not run.
    installed_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override { ASSERT_TRUE(installed_) << ReadText(root_ / "install.log"); }

  static fs::path Prefix() { return root_ / "prefix"; }
  static fs::path Program() { return Prefix() / DORVEX_INSTALL_BINDIR / "dorvex"; }  // bin, or games
  static inline fs::path root_;
  static inline bool installed_ = false;
};

// Needs at + 4 bytes in the string. The casts matter where char is signed: a byte of 0x80 or more
// would otherwise spread its sign over the higher bits. Bytes 00 00 01 00 give 256.
uint32_t BigEndianWord(const std::string& bytes, size_t at) {
  return (uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
         uint8_t(bytes[at + 3]);
}

TEST_F(Installed, DataFilesDesktopEntryAndIconsAreInPlace) {
  for (const char* name : {"dorvex.tek", "dorvex.log", "dorvex.mod"})
    EXPECT_EQ(fs::file_size(Prefix() / "share/dorvex" / name), fs::file_size(fs::path(DORVEX_DATA_DIR) / name))
        << name;
  // The entry starts the game itself by its absolute path under the prefix installed to.
  std::string entry = ReadText(Prefix() / "share/applications/org.dorvex.Dorvex.desktop");
  // The line breaks on both sides make the whole line match, so an Exec with an added argument
  // fails.
  EXPECT_NE(entry.find("\nExec=" + Program().string() + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=dorvex\n"), std::string::npos);
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    std::string icon = ReadText(Prefix() / "share/icons/hicolor" / dir / "apps/dorvex.png");
    // The read at 20 takes bytes 20 to 23, so a missing or cut-off icon has to stop the test here.
    ASSERT_GT(icon.size(), 24u) << dir;
    // The PNG signature starts with a byte that is not text; the letters follow it.
    EXPECT_EQ(icon.substr(1, 3), "PNG") << dir;
    EXPECT_EQ(BigEndianWord(icon, 16), uint32_t(size)) << dir;  // width and height from the IHDR chunk
    EXPECT_EQ(BigEndianWord(icon, 20), uint32_t(size)) << dir;
  }
  EXPECT_EQ(fs::status(Program()).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_FALSE(fs::exists(Program().parent_path() / "dorvex-desktop")) << "no launcher: the game finds its own directory";
  EXPECT_TRUE(fs::exists(Program().parent_path() / "dorvex-players"));
}

TEST_F(Installed, ManualPageMetainfoAndDocumentsAreInPlace) {
  const std::string page = ReadText(Prefix() / "share/man/man6/dorvex.6.gz");
  // Guards the two indexed reads below; the substr() further down needs no such guard, as it copes
  // with an empty string.
  ASSERT_GT(page.size(), 2u);
  EXPECT_EQ(uint8_t(page[0]), 0x1f);  // gzip
  EXPECT_EQ(uint8_t(page[1]), 0x8b);
  EXPECT_EQ(ReadText(Prefix() / "share/man/man6/dorvex-players.6.gz").substr(0, 2), "\x1f\x8b");
  EXPECT_NE(ReadText(Prefix() / "share/metainfo/org.dorvex.Dorvex.metainfo.xml").find("<id>org.dorvex.Dorvex</id>"),
            std::string::npos);
  EXPECT_NE(ReadText(Prefix() / "share/doc/dorvex/copyright").find("License: Expat"), std::string::npos);
  EXPECT_TRUE(fs::exists(Prefix() / "share/doc/dorvex/changelog.gz"));
}

// Started in another directory, the installed game plays with the data files of
// its prefix and keeps its own files in the directory DORVEX_DIR names.
TEST_F(Installed, TheInstalledGamePlaysFromAnotherDirectory) {
  // Only start is created here; games is left for the run to make.
  const fs::path start = root_ / "start", games = root_ / "games";
  fs::create_directories(start);
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // game starts.
  std::ofstream(start / "keys.txt") << "Space 0 A n n Enter y x 5\n";
  // The key and trace names are relative, so they resolve in start, while DORVEX_DIR sends the
  // game's own files to games.
  const std::string command = "cd '" + start.string() + "' && env DORVEX_DIR='" + games.string() +
                              "' DORVEX_HEADLESS=1 DORVEX_SEED=1 DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt '" +
                              Program().string() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(ReadText(start / "trace.txt").find(" Exit 0"), std::string::npos);
  EXPECT_EQ(ReadText(games / "dorvex.cfg"), "sound=\r\noff\r\n");
  EXPECT_EQ(fs::file_size(games / "DORVEX.dat"), 23u);
}

}  // namespace
