/*
 * Finds and sets the place of an X11 window that no window manager looks after. Both public
 * functions first ask Unmanaged, which also hands them the display and window. A place read
 * earlier can be passed back later to restore it. Builds without X11 get stubs that do nothing.
 */
#include "hosts/sdl/window_place.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(DORVEX_WITH_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// The display and window of an X11 window no window manager looks after:
// none has announced itself on the root window as the EWMH asks.
bool Unmanaged(SDL_Window* window, Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  // True means look up only: None shows that no client ever created the name.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  // A missing property also returns Success, so the item count decides.
  const bool announced = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                            &type, &format, &items, &after, &data) == Success &&
                         items == 1;
  if (data) XFree(data);
  return !announced;
}
}  // namespace

WindowPlace UnmanagedPlaceOf(SDL_Window* window) {
  Display* d;
  ::Window w, child;
  WindowPlace place;
  XWindowAttributes a;
  if (!Unmanaged(window, d, w) || !XGetWindowAttributes(d, w, &a)) return place;
  // Attributes give x and y relative to the parent, so the window's corner is translated to root
  // coordinates.
  place.known = XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &place.x, &place.y, &child);
  place.w = a.width;
  place.h = a.height;
  return place;
}

void PlaceUnmanaged(SDL_Window* window, const WindowPlace& place) {
  Display* d;
  ::Window w;
  if (!place.known || !Unmanaged(window, d, w)) return;
  XMoveResizeWindow(d, w, place.x, place.y, unsigned(place.w), unsigned(place.h));
  XRaiseWindow(d, w);
  XSync(d, False);
}

#else

WindowPlace UnmanagedPlaceOf(SDL_Window*) { return {}; }
void PlaceUnmanaged(SDL_Window*, const WindowPlace&) {}

#endif
