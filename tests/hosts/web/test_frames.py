"""What the page shows a frame, where its cost is: in the main menu the idle
animation's few pixels are shown at every sixth display frame (never sooner
than the third), and of the fitted view only the pixels around them are
painted; after a key every change is shown at the display frame it comes in."""
import statistics
import sys
import time
import unittest

import webpage

MENU = "Space 1 A n n Enter y Enter wait:600000 5"  # the main menu, waiting long
FRAME_MS = 1000 / 60
FEW_TILES = 16  # of 16 x 16 pixels (hosts/common/idle_presents.h)
RECORD = """
window.frames_seen = [];
const page = window.dorvexPage, draw = page.draw;
page.draw = function (memory, frame, rects, view) {
  const at = performance.now();   // as the host's clock read it, before a slow draw
  draw(memory, frame, rects, view);
  let painted = 0, tiles = 0;
  for (let i = 0; i < view.rects.length; i += 4) painted += view.rects[i + 2] * view.rects[i + 3];
  for (let i = 0; i < rects.length; i += 4) tiles += rects[i + 2] * rects[i + 3] / 256;
  frames_seen.push([at, tiles, painted, view.width * view.height]);
};"""


class Frames(webpage.SiteTest):
    def setUp(self):
        self.driver = webpage.browser(width=1024, height=768)
        self.driver.get(self.site.url(seed=1, keys=MENU))
        webpage.wait_state(self.driver, "running")
        time.sleep(6)  # the title and the questions are over: the main menu waits
        self.assertTrue(self.driver.execute_script("return dorvex.picture.fit"))

    def tearDown(self):
        self.driver.quit()

    def frames(self, seconds, during=None):
        d = self.driver
        d.execute_script(RECORD)
        if during:
            during()
        else:
            time.sleep(seconds)
        return d.execute_script("const f = frames_seen; window.frames_seen = []; return f;")

    def test_idle_pixels_are_shown_at_every_sixth_display_frame_and_painted_alone(self):
        frames = self.frames(3)
        self.assertGreater(len(frames), 5, "the idle animation goes on")
        # (A machine that falls behind gathers more pixels into a frame, which is then shown
        # sooner: after more than a few pixels at the third display frame, or at once.)
        few = [(b[0] - a[0], b[1]) for a, b in zip(frames, frames[1:]) if b[1] <= FEW_TILES]
        self.assertGreater(len(few), len(frames) / 2)
        self.assertGreaterEqual(min(few)[0], 2.5 * FRAME_MS - 1, "a frame of a few tiles came too soon")
        gaps = [g for g, _ in few]
        self.assertGreaterEqual(statistics.median(gaps), 5.5 * FRAME_MS - 1,
                                f"the idle pixels shown more often than every sixth display frame: {gaps}")
        for _, tiles, painted, whole in frames:
            self.assertLess(painted, whole * tiles / 300, "more of the view painted than the changed pixels reach")

    def test_after_a_key_the_idle_pixels_are_shown_at_each_display_frame(self):
        d = self.driver

        def type_keys():  # "x" is read and ignored in the main menu: only the idle pixels change
            for _ in range(15):
                d.execute_script("dorvex.sendKey('KeyX', 'x', {})")
                time.sleep(0.1)
        frames = self.frames(0, type_keys)
        gaps = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
        self.assertTrue(any(g < 2 * FRAME_MS for g in gaps),
                        f"no two frames a display frame apart while keys came ({len(frames)} frames)")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
