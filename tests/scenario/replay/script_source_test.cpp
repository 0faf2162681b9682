// Where the real dorvex may take its key script from: a file or a pipe, and
// nothing that would hang it or fill its memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "record_run.h"

namespace {
const std::string Off = "sound=\r\noff\r\n";

// Puts keysSetting unquoted into the command, so that bash can expand a process substitution such
// as <(printf ...). The whole command stands in double quotes, so the setting must not contain
// any.
int RunWithScript(const fs::path& dir, const std::string& keysSetting, std::string& err) {
  const std::string command = "cd '" + dir.string() + "' && DORVEX_HEADLESS=1 DORVEX_SEED=1 DORVEX_KEYS=" +
                              keysSetting + " '" DORVEX_BINARY "' > out.txt 2> err.txt";
  // std::system uses sh, which need not know <(...), so bash is called by name.
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  err = ReadFile(dir / "err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KeyScriptSource, APipeFromTheShellPlays) {
  const fs::path dir = MakeScratchDir("script_pipe", {{"dorvex.cfg", Off}});
  std::string err;
  EXPECT_EQ(RunWithScript(dir, "<(printf 'Space A n n Enter y x 5')", err), 0) << err;
}

TEST(KeyScriptSource, DevicesFifosAndEndlessPipesAreRefusedWithoutHanging) {
  const fs::path dir = MakeScratchDir("script_refused", {{"dorvex.cfg", Off}});
  ASSERT_EQ(mkfifo((dir / "keys.fifo").c_str(), 0600), 0);
  // Each source fails for a different reason: a device is refused by its kind, a FIFO without a
  // writer by its silence, and an endless pipe by its size.
  struct Case { const char* setting; const char* says; } cases[] = {
      {"/dev/zero", "not a regular file or a pipe"},
      {"keys.fifo", "the pipe stayed silent for 5 seconds"},
      {"<(yes '# endless')", "longer than 64 MiB"}};
  for (const Case& c : cases) {
    // The limit of 60 seconds is generous next to the 5 seconds of silence allowed to a pipe; it
    // is there to catch a hang, not to measure speed.
    const auto start = std::chrono::steady_clock::now();
    std::string err;
    EXPECT_EQ(RunWithScript(dir, c.setting, err), 98) << c.setting;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.setting << ": " << err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.setting;
  }
  EXPECT_FALSE(fs::exists(dir / "DORVEX.dat")) << "refused before the game started";
}
}  // namespace
