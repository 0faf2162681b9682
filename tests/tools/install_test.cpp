// The installed game: data files, desktop entry, icon, and the launcher that
// runs the game in a data directory of its own.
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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("dorvex_install_" + std::to_string(getpid()));
    fs::remove_all(root_);
    const fs::path build = fs::path(DORVEX_BINARY).parent_path();
    const std::string command = "cmake --install '" + build.string() + "' --prefix '" +
                                (root_ / "prefix").string() + "' > '" + (root_ / "install.log").string() + "' 2>&1";
    fs::create_directories(root_);
    installed_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override { ASSERT_TRUE(installed_) << ReadText(root_ / "install.log"); }

  static fs::path Prefix() { return root_ / "prefix"; }
  static inline fs::path root_;
  static inline bool installed_ = false;
};

uint32_t BigEndianWord(const std::string& bytes, size_t at) {
  return (uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
         uint8_t(bytes[at + 3]);
}

TEST_F(Installed, DataFilesDesktopEntryAndIconsAreInPlace) {
  for (const char* name : {"dorvex.tek", "dorvex.log", "dorvex.mod"})
    EXPECT_EQ(fs::file_size(Prefix() / "share/dorvex" / name), fs::file_size(fs::path(DORVEX_DATA_DIR) / name))
        << name;
  // The entry starts the launcher by its absolute path under the prefix installed to.
  std::string entry = ReadText(Prefix() / "share/applications/org.dorvex.Dorvex.desktop");
  EXPECT_NE(entry.find("\nExec=" + (Prefix() / "bin/dorvex-desktop").string() + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=dorvex\n"), std::string::npos);
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    std::string icon = ReadText(Prefix() / "share/icons/hicolor" / dir / "apps/dorvex.png");
    ASSERT_GT(icon.size(), 24u) << dir;
    EXPECT_EQ(icon.substr(1, 3), "PNG") << dir;
    EXPECT_EQ(BigEndianWord(icon, 16), uint32_t(size)) << dir;  // width and height from the IHDR chunk
    EXPECT_EQ(BigEndianWord(icon, 20), uint32_t(size)) << dir;
  }
  EXPECT_TRUE(fs::exists(Prefix() / "bin/dorvex"));
  EXPECT_EQ(fs::status(Prefix() / "bin/dorvex-desktop").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(Installed, ManualPageMetainfoAndDocumentsAreInPlace) {
  const std::string page = ReadText(Prefix() / "share/man/man6/dorvex.6.gz");
  ASSERT_GT(page.size(), 2u);
  EXPECT_EQ(uint8_t(page[0]), 0x1f);  // gzip
  EXPECT_EQ(uint8_t(page[1]), 0x8b);
  EXPECT_EQ(fs::read_symlink(Prefix() / "share/man/man6/dorvex-desktop.6.gz"), "dorvex.6.gz");
  EXPECT_NE(ReadText(Prefix() / "share/metainfo/org.dorvex.Dorvex.metainfo.xml").find("<id>org.dorvex.Dorvex</id>"),
            std::string::npos);
  EXPECT_NE(ReadText(Prefix() / "share/doc/dorvex/copyright").find("License: Expat"), std::string::npos);
  EXPECT_TRUE(fs::exists(Prefix() / "share/doc/dorvex/changelog.gz"));
}

// The launcher makes the game's directory when it is missing and starts the
// installed game in it: the trace named without a path lands there.
TEST_F(Installed, TheLauncherRunsTheGameInItsOwnDataDirectory) {
  struct Case {
    const char* xdg;      // XDG_DATA_HOME, or null for unset
    const char* gameDir;  // where the game should run, below the test's home
  };
  for (Case c : {Case{nullptr, "home/.local/share/dorvex"}, Case{"xdg", "xdg/dorvex"}}) {
    const fs::path home = root_ / "run", script = root_ / "keys.txt";
    fs::remove_all(home);
    fs::create_directories(home / "home");
    std::ofstream(script) << "Esc Esc Esc\n";
    std::string env = "cd '" + root_.string() + "' && HOME='" + (home / "home").string() + "' ";
    env += c.xdg ? "XDG_DATA_HOME='" + (home / c.xdg).string() + "' " : "env -u XDG_DATA_HOME ";
    env += "DORVEX_HEADLESS=1 DORVEX_SEED=1 DORVEX_KEYS='" + script.string() + "' DORVEX_TRACE=trace.txt '" +
           (Prefix() / "bin/dorvex-desktop").string() + "' > /dev/null 2>&1";
    std::system(env.c_str());
    const fs::path gameDir = home / c.gameDir;
    EXPECT_TRUE(fs::is_directory(gameDir)) << gameDir;
    EXPECT_NE(ReadText(gameDir / "trace.txt").find("InitGraph"), std::string::npos) << gameDir;
    EXPECT_FALSE(fs::exists(root_ / "trace.txt")) << "the launcher left the directory it was started in";
  }
}

}  // namespace
