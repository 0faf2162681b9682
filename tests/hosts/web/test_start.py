"""The page's start: the program's code and data come once each, fetched from
the page's head while the rest of the page loads; a host that serves the code
under another type than application/wasm (no compiling while it downloads)
still gets a game; and the page's measure of the start holds: the title's
first lit frame comes no sooner after the emulated PC's clock started than
the game's own time allows."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402
import serve  # noqa: E402  (on the path webpage puts it on)

# The title's first lit frame is drawn at 83 ms of the game's time; the pacer
# lets the emulation run at most a display frame (1/70 s) ahead of real time.
FIRST_LIT_MS = 83
AHEAD_MS = 1000 / 70


# Counts what the page is asked to draw before the title's first colour: the
# title builds its screen in the dark, and black drawn over black is work the
# start need not do.
COUNT_BLACK_DRAWS = """
window.blackDraws = 0;
Object.defineProperty(window, 'dorvexPage', { configurable: true, set(page) {
  const draw = page.draw;
  page.draw = (...args) => { draw(...args); if (dorvex.firstFrameAt === null) ++window.blackDraws; };
  Object.defineProperty(window, 'dorvexPage', { value: page, writable: true, configurable: true });
} });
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

    def test_the_code_and_the_data_come_once_each_and_the_title_when_its_time_has_come(self):
        self.site.prelude = COUNT_BLACK_DRAWS
        try:
            for cold in (True, False):  # a first visit, then one from the browser's cache
                with self.subTest(visit="first" if cold else "again"):
                    self.driver.get(self.site.url(seed=1))
                    webpage.wait_for(self.driver, "window.dorvex && dorvex.firstFrameAt", 30)
                    counts = resource_counts(self.driver, ["dorvex.wasm", "dorvex.data", "dorvex.js"])
                    self.assertEqual(counts, {"dorvex.wasm": 1, "dorvex.data": 1, "dorvex.js": 1})
                    lit, clock = self.driver.execute_script("return [dorvex.firstFrameAt, dorvex.clockStartedAt]")
                    self.assertIsNotNone(clock)
                    self.assertGreaterEqual(lit - clock, FIRST_LIT_MS - AHEAD_MS,
                                            "a frame shown as lit before the title lights up")
                    self.assertEqual(self.driver.execute_script("return window.blackDraws"), 0,
                                     "black frames drawn before the title's first colour")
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
        finally:
            site.close()
            serve.SiteHandler.extensions_map = types


if __name__ == "__main__":
    unittest.main()
