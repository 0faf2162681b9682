// dorvex in the browser: the page gives the command line and fills the
// environment (DORVEX_SEED, DORVEX_KEYS, DORVEX_TRACE, DORVEX_WEB_FAST).
#include "pc/params.h"
#include "pc/host.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  return RunWeb();
}
