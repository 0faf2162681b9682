// A window another program destroys (xdotool windowclose, a session that goes)
// ends the run as a closed window does: the X errors about the window that
// follow are noted, where the X library would end the program with a report
// of the first one.
#pragma once
#include <SDL.h>

// Watches the window's X errors from now on (nothing on other video drivers).
void WatchForLostWindow(SDL_Window* window);
// Whether the X server has said the window is gone.
bool WindowLost();
