// One wait for the window's next event, or a timeout. SDL's own wait polls
// the window system's connection several times on every call; on X11 this
// waits with a single poll() on the connection instead. Where an input
// method may be in use (its text arrives by another channel) or the window
// system is not X11, SDL's wait is used.
#pragma once
#include <SDL.h>

class EventWait {
 public:
  void Open(SDL_Window* window);
  // Waits at most timeoutMs; true when an event may be waiting (read them
  // with SDL_PollEvent).
  bool Wait(int timeoutMs);

 private:
  void* display_ = nullptr;  // the X connection, when waited on directly
  int fd_ = -1;
};
