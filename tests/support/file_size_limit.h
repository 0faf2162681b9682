// A disk that fills up, for death tests: from now on this process cannot make
// any file longer than DiskRoom bytes; a write past it fails with EFBIG (the
// signal that would end the process is ignored), as on a full disk. The limit
// holds for the file the death test reads standard error from as well, so
// DiskRoom leaves room for a report; a file that is to fail must be larger.
#pragma once
#include <sys/resource.h>

#include <csignal>

constexpr rlim_t DiskRoom = 4096;

inline void LimitFileSize(rlim_t bytes = DiskRoom) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}
