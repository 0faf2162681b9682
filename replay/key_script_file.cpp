#include "replay/key_script_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Waits until the pipe has something to say (or has closed); false when it stays silent.
bool WaitForPipe(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, PipeSilenceMillis);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return true;  // the read that follows says what is wrong
  }
}

// Feeds the whole lines of pending to the parser and keeps the rest.
bool FeedLines(std::string& pending, KeyScriptParser& parser) {
  size_t start = 0;
  bool ok = true;
  for (size_t nl; ok && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
    ok = parser.AddLine(pending.substr(start, nl - start));
  pending.erase(0, start);
  return ok;
}

bool ReadAndParse(int fd, bool pipe, KeyScriptParser& parser, std::string& why) {
  std::string pending;
  char buffer[65536];
  size_t total = 0;
  for (;;) {
    if (pipe && !WaitForPipe(fd)) {
      why = "the pipe stayed silent for " + std::to_string(PipeSilenceMillis / 1000) + " seconds";
      return false;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    total += size_t(n);
    if (total > MaxKeyScriptBytes) {
      why = "longer than " + std::to_string(MaxKeyScriptBytes >> 20) + " MiB";
      return false;
    }
    pending.append(buffer, size_t(n));
    if (!FeedLines(pending, parser)) return true;  // the parser has its error
  }
  if (!pending.empty()) parser.AddLine(pending);
  return true;
}
}  // namespace

bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& why) {
  // Not blocking in open(): a FIFO without a writer would wait there forever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    why = "not a regular file or a pipe";
    close(fd);
    return false;
  }
  const bool pipe = !S_ISREG(st.st_mode);
  if (!pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  KeyScriptParser parser;
  const bool ok = ReadAndParse(fd, pipe, parser, why);
  close(fd);
  if (ok) script = parser.Finish();
  return ok;
}
