"""How often the program wakes the page: in a quiet main menu without sound it
sleeps until the idle animation's pixels are due, about once a frame shown
(not at every display frame); with the music playing, at every second display
frame, the sound never running dry; while keys come it wakes at every display
frame again."""
import sys
import time
import unittest

import webpage

MENU = "Space 1 A n n Enter y Enter wait:600000 5"  # the main menu, waiting long
COUNT = """
window.waits = 0; window.draws = 0;
const page = window.dorvexPage, wait = page.wait, draw = page.draw;
page.wait = function (micros, wakeUp) { ++window.waits; wait(micros, wakeUp); };
page.draw = function (...args) { ++window.draws; draw(...args); };"""
# From the program's start on: the waits that ended 8 ms or more after they
# should have (QuietWaits::LateMicros; here 7, the program's wait also winds
# its stack up again), as on a busy machine.
COUNT_LATE = """
window.lateWaits = 0;
const page = window.dorvexPage, wait = page.wait;
page.wait = function (micros, wakeUp) {
  const from = performance.now();
  wait(micros, () => {
    if (performance.now() - from >= micros / 1000 + 7) ++window.lateWaits;
    wakeUp();
  });
};"""


class Waits(webpage.SiteTest):
    def setUp(self):
        self.driver = webpage.browser(width=1024, height=768)
        self.driver.get(self.site.url(seed=1, keys=MENU))
        webpage.wait_state(self.driver, "running")
        self.driver.execute_script(COUNT_LATE)
        time.sleep(6)  # the title and the questions are over: the main menu waits

    def tearDown(self):
        self.driver.quit()

    def counted(self, during):
        d = self.driver
        d.execute_script(COUNT)
        during()
        return d.execute_script("return [window.waits, window.draws]")

    def late_waits(self):
        return self.driver.execute_script("return window.lateWaits")

    def test_a_quiet_menu_wakes_the_page_about_once_a_frame_shown(self):
        self.assertFalse(self.driver.execute_script("return dorvex.soundPlaying()"))
        start = time.monotonic()
        waits, draws = self.counted(lambda: time.sleep(3))
        seconds = time.monotonic() - start
        self.assertGreater(draws, 10, "the idle animation goes on")
        # Woken at every display frame the page would wait 60 times a second; quiet, at every
        # third display frame at most, 20 (the idle pixels are shown at every sixth).
        self.assertLess(waits / seconds, 0.45 * 60, f"{waits} waits in {seconds:.1f} s for {draws} frames shown")

    def test_a_quiet_menu_with_music_wakes_the_page_every_second_frame_and_the_sound_holds(self):
        d = self.driver
        webpage.click(d, "#screen-area")  # the audio starts on a click (on the picture)
        webpage.wait_for(d, "dorvex.soundPlaying()", 10)
        time.sleep(2)  # the rate control has found its pace
        before = d.execute_script("return dorvex.soundState().counts")
        start = time.monotonic()
        waits, draws = self.counted(lambda: time.sleep(3))
        seconds = time.monotonic() - start
        after = d.execute_script("return dorvex.soundState()")
        self.assertTrue(after["playing"])
        # At every display frame 60 waits a second, at every second 30; after late wakes
        # (a busy machine) at every frame for 10 s, which this cannot tell from no long waits.
        if self.late_waits() == 0:
            self.assertLess(waits / seconds, 0.6 * 60, f"{waits} waits in {seconds:.1f} s for {draws} frames shown")
        else:
            print(f"\n  {self.late_waits()} late wakes: the waits at every frame ({waits} in {seconds:.1f} s)",
                  file=sys.stderr)
        self.assertGreater(waits / seconds, 0.4 * 60, "the sound is handed over at least every second frame")
        for what in ("dryRuns", "overflows"):
            self.assertEqual(after["counts"][what], before[what], f"{what} while the menu waited")

    def test_while_keys_come_the_page_wakes_at_every_display_frame(self):
        d = self.driver

        def type_keys():  # "x" is read and ignored in the main menu: only the idle pixels change
            for _ in range(10):
                d.find_element("css selector", "body").send_keys("x")
                time.sleep(0.1)

        def rate(during):
            start = time.monotonic()
            waits = self.counted(during)[0]
            return waits / (time.monotonic() - start)

        quiet = rate(lambda: time.sleep(1.5))
        typing = rate(type_keys)
        # Quiet about 20 waits a second; with keys about 60, one a display frame.
        self.assertGreater(typing, 1.8 * quiet, f"{typing:.0f} waits a second with keys, {quiet:.0f} without")

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
