// dorvex: the command line is the game's own (but for --help and --version);
// the hosts take their settings from the environment (DORVEX_HEADLESS=1 selects
// the headless host), and every host plays in the directory DORVEX_DIR or the
// user's data directory names (hosts/common/play_directory.h).
#include <cstdlib>
#include <cstring>

#include "hosts/common/help_and_version.h"
#include "hosts/common/play_directory.h"
#include "pc/host.h"
#include "pc/params.h"

int main(int argc, char** argv) {
  if (AnswerHelpOrVersion(argc, argv)) return 0;
  if (!EnterPlayDirectory()) return 98;
  SetCommandLine(argc, argv);
  const char* headless = std::getenv("DORVEX_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) return RunHeadless();
  return RunSdl();
}
