"""The page's start: the program's code and data come once each, fetched from
the page's head while the rest of the page loads; a host that serves the code
under another type than application/wasm (no compiling while it downloads)
still gets a game; and the game's black, silent beginning is run as fast as
it goes, as though the program had started with the page, but no sooner, and
from the first colour on the clock keeps real time."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402
import serve  # noqa: E402  (on the path webpage puts it on)

# The title writes its first colour at 66.7 ms of the game's time; before it
# every frame is black and the sound silent.
FIRST_COLOUR_MS = 66.7
SLICE_MS = 2  # the emulation's slice: the start run ahead ends at the first one's end in colour
FRAME_MS = 1000 / 70  # a display frame: a wait for the retrace moves the game's clock up to that far at once


# Counts what the page is asked to draw before the title's first colour (the
# title builds its screen in the dark, and black drawn over black is work the
# start need not do), notes the game's clock and the page's at the first
# frame in colour, and whether a sample that is not silence came while the
# start was run ahead.
WATCH_THE_START = """
window.blackDraws = 0;
window.soundBeforeRanAhead = { samples: 0, loud: 0 };
Object.defineProperty(window, 'dorvexPage', { configurable: true, set(page) {
  const draw = page.draw, queue = page.queueSamples;
  page.draw = (...args) => {
    draw(...args);
    if (dorvex.firstFrameAt === null) ++window.blackDraws;
    else if (!window.firstColour) window.firstColour = { at: performance.now(), game: Module._dorvex_clock_micros() / 1000 };
  };
  page.queueSamples = (samples) => {
    if (!dorvex.ranAhead) {
      soundBeforeRanAhead.samples += samples.length;
      soundBeforeRanAhead.loud += samples.some((v) => v !== 0);
    }
    queue(samples);
  };
  Object.defineProperty(window, 'dorvexPage', { value: page, writable: true, configurable: true });
} });
"""

# The page's time less the game's, as often as the page gets to run, over
# 600 ms: where the game's clock puts its 0 on the page's once it keeps real time.
READ_THE_ZERO = """
const done = arguments[arguments.length - 1];
const zeros = [], until = performance.now() + 600;
(function look() {
  zeros.push(performance.now() - Module._dorvex_clock_micros() / 1000);
  if (performance.now() < until) setTimeout(look, 7); else done(zeros);
})();
"""


def resource_counts(driver, names):
    return driver.execute_script(
        "const names = arguments[0]; const counts = {}; for (const n of names) counts[n] = 0;"
        "for (const e of performance.getEntriesByType('resource')) {"
        "  const n = new URL(e.name).pathname.split('/').pop(); if (n in counts) ++counts[n]; }"
        "return counts;", names)


class Start(webpage.SiteTest):
    def setUp(self):
        self.driver = webpage.browser()

    def tearDown(self):
        self.driver.quit()

    def test_the_code_and_the_data_come_once_each_and_the_black_start_is_run_ahead_no_further(self):
        self.site.prelude = WATCH_THE_START
        try:
            for cold in (True, False):  # a first visit, then one from the browser's cache
                with self.subTest(visit="first" if cold else "again"):
                    self.driver.get(self.site.url(seed=1))
                    webpage.wait_for(self.driver, "window.dorvex && dorvex.firstFrameAt && window.firstColour", 30)
                    counts = resource_counts(self.driver, ["dorvex.wasm", "dorvex.data", "dorvex.js"])
                    self.assertEqual(counts, {"dorvex.wasm": 1, "dorvex.data": 1, "dorvex.js": 1})
                    self.assertEqual(self.driver.execute_script("return window.blackDraws"), 0,
                                     "black frames drawn before the title's first colour")
                    ran = self.driver.execute_script("return dorvex.ranAhead")
                    self.assertIn(ran["why"], ("colour", "caught up"))
                    self.assertLessEqual(ran["until"], FIRST_COLOUR_MS + SLICE_MS, "run ahead past the first colour")
                    sound = self.driver.execute_script("return window.soundBeforeRanAhead")
                    self.assertGreater(sound["samples"], 0)
                    self.assertEqual(sound["loud"], 0, "sound made while the start was run ahead")
                    colour = self.driver.execute_script("return window.firstColour")
                    self.assertGreaterEqual(colour["game"], FIRST_COLOUR_MS)
                    # The page's clock starts at the navigation: no sooner than the game's time since then.
                    self.assertGreaterEqual(colour["at"], colour["game"], "the first colour before its time")
                    # Where the first colour ended the run ahead, the game's clock is put there:
                    # its 0 is then where the first colour says.
                    zero = ran["zero"]
                    if ran["why"] == "colour":
                        self.assertAlmostEqual(zero, colour["at"] - colour["game"], delta=1,
                                               msg="the game's clock not put where its first colour was shown")
                    self.assertGreaterEqual(colour["at"], zero + colour["game"] - 1)
                    # From then on the game's clock keeps the page's: its 0 stays there (sooner by
                    # what a wait for the retrace moves the game's clock at once, later by the
                    # waits' lag), and is not still catching up from a start run ahead.
                    zeros = self.driver.execute_async_script(READ_THE_ZERO)
                    self.assertGreaterEqual(min(zeros), zero - FRAME_MS - 1,
                                            f"the game's clock ran faster than real time after its first colour "
                                            f"(the run ahead: {ran}, the first colour: {colour})")
        finally:
            self.site.prelude = None

    def test_code_served_under_another_type_is_fetched_once_and_compiled_whole(self):
        types = serve.SiteHandler.extensions_map
        serve.SiteHandler.extensions_map = {**types, ".wasm": "application/octet-stream"}
        site = webpage.Site(webpage.SITE)
        try:
            self.driver.get(site.url(seed=1, keys="Esc 0 A n n Enter y Enter shot:menu.png 5", fast=1))
            webpage.wait_state(self.driver, "ended")
            self.assertEqual(self.driver.execute_script("return dorvex.exitCode"), 0)  # left from the main menu
            self.assertIn("menu.png", self.driver.execute_script("return Object.keys(dorvex.shots)"))
            self.assertEqual(resource_counts(self.driver, ["dorvex.wasm"]), {"dorvex.wasm": 1})
            self.assertIsNone(self.driver.execute_script("return dorvex.ranAhead"), "a replay run ahead")
        finally:
            site.close()
            serve.SiteHandler.extensions_map = types


if __name__ == "__main__":
    unittest.main()
