/*
 * Bridges the program to the page through small JavaScript bodies. PageWaitFrame and PageYield
 * suspend the program through Asyncify until the page calls wakeUp. Pixels and samples are passed
 * as views into the wasm heap, not as copies.
 */
#include "platform/web/page_calls.h"

#include <emscripten.h>

// Each hands over to window.dorvexPage, set up by page.js before the program starts.
// clang-format off
EM_JS(void, PageWaitFrame, (), {
  Asyncify.handleSleep(function(wakeUp) { dorvexPage.waitFrame(wakeUp); });
});
EM_JS(void, PageYield, (), {
  Asyncify.handleSleep(function(wakeUp) { dorvexPage.yieldNow(wakeUp); });
});
EM_JS(double, PageNowMicros, (), { return performance.now() * 1000; });
EM_JS(void, PageDraw, (const uint8_t* rgba, int x, int y, int w, int h), {
  dorvexPage.draw(HEAPU8.subarray(rgba, rgba + w * h * 4), x, y, w, h);
});
// HEAP16 counts in 16-bit units, so the byte address is halved: 4096 becomes element 2048.
EM_JS(void, PageQueueSamples, (const int16_t* samples, int count), {
  dorvexPage.queueSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(int, PageQueuedSamples, (), { return dorvexPage.queuedSamples(); });
EM_JS(void, PageFileSaved, (), { dorvexPage.fileSaved(); });
EM_JS(void, PageShotTaken, (const char* file), { dorvexPage.shotTaken(UTF8ToString(file)); });
EM_JS(void, PageEnded, (int exitCode), { dorvexPage.ended(exitCode); });
// clang-format on
