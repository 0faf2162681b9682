// An X server of a test's own (Xvfb, no window manager) on a display number of
// its own choice, with a connection of the test's own to it. display() is what
// a program's DISPLAY names. Include it after every other header: Xlib's
// macros (None, Bool, Status) clash with many.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <X11/Xlib.h>

class XvfbServer {
 public:
  static std::string Find() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (access(p, X_OK) == 0) return p;
    return "";
  }

  // Servers started side by side may race for a display number: up to three tries.
  XvfbServer(int width, int height) {
    const std::string xvfb = Find();
    for (int attempt = 0; attempt < 3 && !xvfb.empty() && !x_; ++attempt) Start(xvfb, width, height);
  }
  ~XvfbServer() {
    if (x_) XCloseDisplay(x_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  Display* x() const { return x_; }
  const std::string& display() const { return display_; }

 private:
  // The server writes the number it took to a pipe.
  void Start(const std::string& xvfb, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]), screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    display_ = ":" + number;
    for (int tries = 0; tries < 20 && !number.empty() && !x_; ++tries) {
      x_ = XOpenDisplay(display_.c_str());
      if (!x_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!x_) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }

  std::string display_;
  Display* x_ = nullptr;
  pid_t server_ = -1;
};
