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
// The emulated PC's clock starts now (the page's measure of its start).
void PageClockStarted();
// The start's black, silent beginning is no longer run ahead of real time
// from emulated time `micros` on, its time 0 now taken as zeroMillis on the
// page's clock; why: 0 the emulation caught up, 1 the first colour, 2 the
// first sound, 3 a key.
void PageRanAhead(double micros, double zeroMillis, int why);
// Paints `count` rectangles (x, y, w, h each) of a 640 x 480 RGBA frame into
// the canvas, and `viewCount` rectangles of the resampled view of viewW x viewH
// pixels into the page's fitted view (none while a whole scale shows).
void PageDraw(const uint32_t* frame, const int* rects, int count, const uint32_t* view, int viewW, int viewH,
              const int* viewRects, int viewCount);
// Hands mono samples at 44,100 Hz, as floats from -1 to 1, to the page's
// audio in one message (dropped until it started).
void PageQueueSamples(const float* samples, int count);
// Samples handed over that the page has not played yet; -1 while no audio plays.
int PageQueuedSamples();
// The AudioContext's clock (currentTime) in microseconds; -1 while no audio plays.
double PageAudioMicros();
// The last samples have been handed over: the page plays out what it holds.
void PageSoundEnds();
// The rate control's state, for the page's window.dorvex.sound: the ratio
// and the clock's lean now, the pace learnt, the smoothed fill, and the
// ratio's and the lean's extremes so far.
void PageSoundFigures(double ratio, double lean, double pace, double fill, double lowestRatio, double highestRatio,
                      double widestLean);
// A save completed: the page writes its files to the browser's storage.
void PageFileSaved();
// A key-script shot was written: the page keeps the canvas as it is now.
void PageShotTaken(const char* file);
// The program ends with this exit code; the canvas shows the text screen.
void PageEnded(int exitCode);
}
