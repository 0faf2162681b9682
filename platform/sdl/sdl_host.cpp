// Until the SDL window lands, the windowed host says how to run without one.
#include <cstdio>

#include "platform/host.h"

int RunSdl() {
  std::fprintf(stderr, "dorvex: no display available; set DORVEX_HEADLESS=1 to run without a window\n");
  return 1;
}
