// What the web host asks of its page. Each call is a small JavaScript function
// (page_calls.cpp) that hands over to the page's own code in page.js.
#pragma once
#include <cstdint>

extern "C" {
// Yields to the browser for at most `micros`, less when a key comes; while the
// page is hidden it returns only once it is shown again. The program's one
// place of sleeping.
void PageWait(double micros);
// Yields to the browser's event loop and comes back at once (runs without pacing).
void PageYield();
// The page's clock in microseconds (performance.now()).
double PageNowMicros();
// Paints `count` rectangles (x, y, w, h each) of a 640 x 480 RGBA frame into the canvas.
void PageDraw(const uint32_t* frame, const int* rects, int count);
// Hands mono samples at 44,100 Hz to the page's audio (dropped until it started).
void PageQueueSamples(const int16_t* samples, int count);
// Samples handed over that the page has not played yet; -1 while no audio plays.
int PageQueuedSamples();
// A save completed: the page writes its files to the browser's storage.
void PageFileSaved();
// A key-script shot was written: the page keeps the canvas as it is now.
void PageShotTaken(const char* file);
// The program ends with this exit code; the canvas shows the text screen.
void PageEnded(int exitCode);
}
