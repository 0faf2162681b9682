/*
 * Carries the C++ host's calls into the browser's JavaScript, where pointers arrive as plain byte
 * addresses in the program's memory. PageWait and PageYield suspend the C++ stack through Asyncify
 * until the page calls wakeUp; the others return without suspending. Sample and rectangle arrays
 * are passed as views of that memory, not copies.
 */
#include "hosts/web/page_calls.h"

#include <emscripten.h>

// Each hands over to window.dorvexPage, set up by page.js before the program starts.
// clang-format off
EM_JS(void, PageWait, (double micros), {
  Asyncify.handleSleep(function(wakeUp) { dorvexPage.wait(micros, wakeUp); });
});
EM_JS(void, PageYield, (), {
  Asyncify.handleSleep(function(wakeUp) { dorvexPage.yieldNow(wakeUp); });
});
EM_JS(double, PageNowMicros, (), { return performance.now() * 1000; });
EM_JS(void, PageClockStarted, (), { dorvexPage.clockStarted(); });
EM_JS(void, PageRanAhead, (double micros, double zeroMillis, int why), {
  dorvexPage.ranAhead(micros, zeroMillis, why);
});
// HEAP32 counts in 4-byte elements, hence the shift: two rectangles at address 4096 are elements
// 1024 up to 1032. The pixel pointers stay byte offsets into the buffer.
EM_JS(void, PageDraw, (const uint32_t* frame, const int* rects, int count, const uint32_t* view, int viewW, int viewH,
                      const int* viewRects, int viewCount), {
  dorvexPage.draw(HEAPU8.buffer, frame, HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4),
                  { pixels: view, width: viewW, height: viewH,
                    rects: HEAP32.subarray(viewRects >> 2, (viewRects >> 2) + viewCount * 4) });
});
// The view shows whatever the caller's buffer holds, so later writes there change it.
EM_JS(void, PageQueueSamples, (const float* samples, int count), {
  dorvexPage.queueSamples(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
});
EM_JS(int, PageQueuedSamples, (), { return dorvexPage.queuedSamples(); });
EM_JS(double, PageAudioMicros, (), { return dorvexPage.audioMicros(); });
EM_JS(void, PageSoundEnds, (), { dorvexPage.soundEnds(); });
// The parameter names become the object's keys, so renaming one changes what the page receives.
EM_JS(void, PageSoundFigures, (double ratio, double lean, double pace, double fill, double lowestRatio,
                               double highestRatio, double widestLean), {
  dorvexPage.soundFigures({ ratio, lean, pace, fill, lowestRatio, highestRatio, widestLean });
});
EM_JS(void, PageFileSaved, (), { dorvexPage.fileSaved(); });
EM_JS(void, PageShotTaken, (const char* file), { dorvexPage.shotTaken(UTF8ToString(file)); });
EM_JS(void, PageEnded, (int exitCode), { dorvexPage.ended(exitCode); });
// clang-format on
