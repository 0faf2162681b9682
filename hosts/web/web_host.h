// The browser host: the canvas, the page's keys and audio, the clock kept in
// step with the display's frames. Entry point of the web build.
#pragma once

int RunWeb();
