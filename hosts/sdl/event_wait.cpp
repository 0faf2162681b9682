#include "hosts/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DORVEX_WITH_X11)
#include <X11/Xlib.h>
#define DORVEX_X11_WAIT 1
#endif

namespace {
// An input method (IBus, Fcitx) sends its text over D-Bus, which only SDL's
// own pumping reads.
bool InputMethodLikely() {
  for (const char* name : {"SDL_IM_MODULE", "GTK_IM_MODULE", "QT_IM_MODULE"}) {
    const char* v = std::getenv(name);
    if (v && *v && std::strcmp(v, "xim") != 0) return true;
  }
  const char* x = std::getenv("XMODIFIERS");
  return x && std::strstr(x, "@im=") && !std::strstr(x, "@im=none");
}
}  // namespace

void EventWait::Open(SDL_Window* window) {
#ifdef DORVEX_X11_WAIT
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (InputMethodLikely() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  fd_ = XConnectionNumber(static_cast<Display*>(display_));
#else
  (void)window;
  (void)InputMethodLikely;
#endif
}

bool EventWait::Wait(int timeoutMs) {
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
#ifdef DORVEX_X11_WAIT
  if (fd_ >= 0) {
    Display* d = static_cast<Display*>(display_);
    // The flush first: it also reads what the server has sent, events into
    // the X library's queue, where a poll of the connection cannot see them.
    // Looked at before it, a key that had just come waited out the timeout.
    XFlush(d);
    if (XEventsQueued(d, QueuedAlready) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
  }
#endif
  return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
}
