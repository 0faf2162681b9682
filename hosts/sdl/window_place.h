// Fullscreen on an X11 screen without a window manager. SDL asks a window
// manager to make the window fullscreen; without one nothing moves or grows
// the window, while SDL draws for the whole screen, so the picture would be
// off centre and cut off. These do the window manager's part there. With a
// window manager, or on another window system, they do nothing.
#pragma once
#include <SDL.h>

struct WindowPlace {
  int x = 0, y = 0, w = 0, h = 0;
  bool known = false;  // an X11 window with no window manager to place it
};

// The window's place on the screen, where no window manager keeps it.
WindowPlace UnmanagedPlaceOf(SDL_Window* window);
// Moves and sizes the window to the place, where no window manager does.
void PlaceUnmanaged(SDL_Window* window, const WindowPlace& place);
