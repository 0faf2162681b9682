// What the fuzz targets share. A failed check ends the run, so that the fuzzer
// keeps the input. The game reads and writes the current directory: a target
// works in a scratch directory of its own (in memory where /dev/shm can be
// written, since every save flushes the disk), entered for each input and left
// again so that the fuzzer's corpus paths keep working; it is removed at exit.
#pragma once
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::abort();
}

namespace fuzz_scratch {
inline std::string dir, home;
}

// Once, from LLVMFuzzerInitialize.
inline void MakeFuzzScratch() {
  std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") +
                        program_invocation_short_name + "_XXXXXX";
  char cwd[4096];
  Check(getcwd(cwd, sizeof cwd) != nullptr && mkdtemp(pattern.data()) != nullptr, "no scratch directory");
  fuzz_scratch::dir = pattern;
  fuzz_scratch::home = cwd;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(fuzz_scratch::dir, ignored);
  });
}

inline void EnterFuzzScratch() {
  Check(chdir(fuzz_scratch::dir.c_str()) == 0, "cannot enter the scratch directory");
}
inline void LeaveFuzzScratch() {
  Check(chdir(fuzz_scratch::home.c_str()) == 0, "cannot leave the scratch directory");
}
