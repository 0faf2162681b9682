#include "hosts/sdl/lost_window.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DORVEX_WITH_X11)
#include <X11/Xlib.h>
#define DORVEX_X11_ERRORS 1
#endif

namespace {
bool lost = false;
#ifdef DORVEX_X11_ERRORS
XID watched = 0;
XErrorHandler previous = nullptr;

// Errors about the window (drawing on it, changing it, destroying it at the
// end) say it is gone; every other error goes where it went before.
int OnXError(Display* display, XErrorEvent* e) {
  const bool aboutWindow = e->resourceid == watched &&
                           (e->error_code == BadWindow || e->error_code == BadDrawable ||
                            e->error_code == BadMatch);
  if (aboutWindow) {
    lost = true;
    return 0;
  }
  return previous ? previous(display, e) : 0;
}
#endif
}  // namespace

void WatchForLostWindow(SDL_Window* window) {
#ifdef DORVEX_X11_ERRORS
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watched = info.info.x11.window;
  previous = XSetErrorHandler(OnXError);
#else
  (void)window;
#endif
}

bool WindowLost() { return lost; }
