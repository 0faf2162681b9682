// dorvex: the command line is the game's own; the hosts take their settings
// from the environment (DORVEX_HEADLESS=1 selects the headless host).
#include <cstdlib>
#include <cstring>

#include "pc/host.h"
#include "pc/params.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  const char* headless = std::getenv("DORVEX_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) return RunHeadless();
  return RunSdl();
}
