// Which directory a run plays in, from the settings in its environment.
#include "hosts/common/play_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A case names only the settings it needs; the others keep the defaults of PlaySettings.
struct Case {
  const char* what;
  PlaySettings settings;
  std::string dir;
};

// The cases fix an order of precedence. A non-empty dir wins over everything; next, headless "1"
// or a key script means the current directory; then an absolute xdgDataHome, and last home with
// .local/share added. Empty strings count as not set, and when nothing is left the result is an
// empty string, not ".".
TEST(PlayDirectory, TheSettingsChooseTheDirectory) {
  const char* home = "/home/ann";
  const Case cases[] = {
      {"a player's run", {.home = home}, "/home/ann/.local/share/dorvex"},
      {"XDG_DATA_HOME", {.xdgDataHome = "/data", .home = home}, "/data/dorvex"},
      {"a relative XDG_DATA_HOME is passed over", {.xdgDataHome = "data", .home = home},
       "/home/ann/.local/share/dorvex"},
      {"an empty XDG_DATA_HOME is passed over", {.xdgDataHome = "", .home = home}, "/home/ann/.local/share/dorvex"},
      {"the headless host", {.headless = "1", .home = home}, "."},
      {"DORVEX_HEADLESS other than 1 is the window", {.headless = "0", .home = home},
       "/home/ann/.local/share/dorvex"},
      {"a key script", {.keys = "keys.txt", .xdgDataHome = "/data", .home = home}, "."},
      {"DORVEX_DIR=.", {.dir = ".", .home = home}, "."},
      {"DORVEX_DIR over the headless host", {.dir = "games/one", .headless = "1", .keys = "k"}, "games/one"},
      {"DORVEX_DIR over XDG_DATA_HOME", {.dir = "/srv/dorvex", .xdgDataHome = "/data", .home = home},
       "/srv/dorvex"},
      {"an empty DORVEX_DIR is no setting", {.dir = "", .headless = "1"}, "."},
      {"no home known", {}, ""},
      {"an empty home", {.home = ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayDirectoryFor(c.settings), c.dir) << c.what;
}
}  // namespace
