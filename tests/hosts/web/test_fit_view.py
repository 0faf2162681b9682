"""The page's picture: as large as fits and sharp between whole scales, whole
where a whole scale nearly fills (and always with scale=whole); and the clear
view, by URL option or the bar's button, which the browser keeps, showing what
the native host shows with DORVEX_VIEW=clear while the trace stays the same."""
import shutil
import sys
import tempfile
import time
import unittest

import game_keys
import png_pixels
import webpage

WHOLE_ENOUGH = 0.95  # as hosts/common/fit_scale.h
GAME = "Space 0 A n n Enter y x 1 wait:1500 shot:floor.png"  # a fresh 4 x 4 floor, then it waits


def expected(area_w, area_h, ratio=1, whole_only=False):
    """(fit, width, height) of the picture in an area of device pixels: a whole
    scale where it nearly fills and is a whole number of CSS pixels, else fitted
    in steps of 4 x 3 device pixels, whole CSS pixels too where the pixel ratio
    allows one near."""
    fit = max(0.1, min(area_w / 640, area_h / 480))
    whole = int(fit)
    is_whole = lambda v: abs(v - round(v)) < 1e-6
    css = is_whole(640 * whole / ratio) and is_whole(480 * whole / ratio)
    if whole_only or (whole >= 1 and whole >= WHOLE_ENOUGH * fit and css):
        s = whole if whole >= 1 else fit
        return False, round(640 * s), round(480 * s)
    quarter = max(1, int(fit * 640 / 4))
    css = [q for q in range(quarter, max(0, quarter - 32), -1) if is_whole(4 * q / ratio) and is_whole(3 * q / ratio)]
    quarter = css[0] if css else quarter
    return True, 4 * quarter, 3 * quarter


# In the page: every device pixel of the shown picture either lies within one
# pixel of an edge between two game pixels or is the game pixel under it. Of the
# view's own pixels (SHARPNESS), and of what the browser shows of it on the
# screen, from a screenshot (SHOWN_SHARPNESS), where the browser would resample
# the view once more if it did not stand on whole device pixels.
SHARPNESS = """
const view = document.getElementById('view');
return unsharp(view.getContext('2d').getImageData(0, 0, view.width, view.height).data);
function unsharp(v) {"""

SHOWN_SHARPNESS = """
const [shot, done] = arguments, image = new Image();
image.onload = () => {
  const view = document.getElementById('view'), r = window.devicePixelRatio, b = view.getBoundingClientRect();
  const c = document.createElement('canvas');
  c.width = view.width;
  c.height = view.height;
  const context = c.getContext('2d');
  context.drawImage(image, -Math.round(b.x * r), -Math.round(b.y * r));
  done(unsharp(context.getImageData(0, 0, c.width, c.height).data));
};
image.src = 'data:image/png;base64,' + shot;
function unsharp(v) {"""

UNSHARP = """
const view = document.getElementById('view'), screen = document.getElementById('screen');
const g = screen.getContext('2d').getImageData(0, 0, 640, 480).data;
const sx = view.width / 640, sy = view.height / 480;
// The picture's outermost rows and columns border the page: edges too.
const edge = (u, s, n) => u === 0 || u === n - 1 || Math.floor(u / s) !== Math.floor((u + 1) / s - 1e-9);
let wrong = 0, blended = 0;
for (let y = 0; y < view.height; ++y)
  for (let x = 0; x < view.width; ++x) {
    const i = 4 * (y * view.width + x), j = 4 * (Math.floor((y + 0.5) / sy) * 640 + Math.floor((x + 0.5) / sx));
    const same = Math.abs(v[i] - g[j]) <= 2 && Math.abs(v[i + 1] - g[j + 1]) <= 2 && Math.abs(v[i + 2] - g[j + 2]) <= 2;
    if (same) continue;
    if (edge(x, sx, view.width) || edge(y, sy, view.height)) ++blended; else ++wrong;
  }
return [wrong, blended];
}"""
SHARPNESS += UNSHARP
SHOWN_SHARPNESS += UNSHARP


VIEW_PIXELS = """
const pixels = () => { const v = document.getElementById('view');
  return v.getContext('2d').getImageData(0, 0, v.width, v.height).data; };"""


class FitAndClearView(webpage.SiteTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.native = {}
        for view in ("plain", "clear"):
            code, files = webpage.run_native(GAME + " Esc y x 5", 1, ["e"],
                                             {"DORVEX_VIEW": view, "DORVEX_TRACE": "trace.txt"})
            assert code == 0, code
            cls.native[view] = files

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="dorvex_profile_")
        self.driver = webpage.browser(profile=self.profile)

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open_game(self, **options):
        d = self.driver
        d.get(self.site.url(seed=1, keys=GAME, args="e", **options))
        webpage.wait_for(d, "dorvex.shots['floor.png']", 60)
        game_keys.wait_still(d)

    def set_viewport(self, width, height, ratio):
        webpage.set_viewport(self.driver, width, height, ratio)

    def picture(self):
        return self.driver.execute_script("""
            const a = document.getElementById('screen-area'), r = window.devicePixelRatio;
            const shown = document.getElementById(dorvex.picture.fit ? 'view' : 'screen').getBoundingClientRect();
            return {area: [a.clientWidth * r, a.clientHeight * r], shown: [shown.width * r, shown.height * r],
                    picture: dorvex.picture};""")

    def test_the_picture_fits_each_screen_and_stays_sharp(self):
        self.open_game()
        for width, height, ratio in [(1280, 800, 1), (390, 844, 3), (1366, 768, 1), (1300, 1040, 1), (1920, 1080, 1),
                                     (900, 700, 1.5)]:
            with self.subTest(width=width, height=height, ratio=ratio):
                reason = webpage.viewport_reason(width, height, ratio)
                if reason:
                    webpage.skip_step(reason, f"the picture at {width} x {height} CSS px, pixel ratio {ratio}")
                    continue
                self.set_viewport(width, height, ratio)
                p = self.picture()
                fit, w, h = expected(*p["area"], ratio)
                self.assertEqual((p["picture"]["fit"], p["picture"]["width"], p["picture"]["height"]), (fit, w, h))
                self.assertAlmostEqual(p["shown"][0], w, delta=0.5)
                self.assertAlmostEqual(p["shown"][1], h, delta=0.5)
                if fit:
                    wrong, blended = self.driver.execute_script(SHARPNESS)
                    self.assertEqual(wrong, 0, "pixels away from a game pixel's edge that are not that pixel")
                    self.assertGreater(blended, 0)
                    shot = self.driver.get_screenshot_as_base64()
                    wrong, blended = self.driver.execute_async_script(SHOWN_SHARPNESS, shot)
                    self.assertEqual(wrong, 0, "shown: pixels away from a game pixel's edge that are not that pixel")
                    self.assertGreater(blended, 0)

    def test_a_picture_painted_in_pieces_is_the_picture_painted_whole(self):
        # The view is painted where the game drew since the last frame; a new
        # size paints it whole. Moving the figure paints it in pieces.
        d = self.driver
        self.set_viewport(1280, 800, 1)
        d.get(self.site.url(seed=1, keys=GAME + " Right Down Right wait:500 shot:moved.png", args="e"))
        webpage.wait_for(d, "dorvex.shots['moved.png']", 60)
        game_keys.wait_still(d)
        self.assertTrue(self.picture()["picture"]["fit"])
        d.execute_script(VIEW_PIXELS + "window.inPieces = pixels();")
        self.set_viewport(1366, 768, 1)
        self.set_viewport(1280, 800, 1)
        time.sleep(0.5)  # the program paints the new size at its next frame
        differing, lit = d.execute_script(VIEW_PIXELS + """
            const whole = pixels(), pieces = window.inPieces;
            let differing = 0, lit = 0;
            for (let i = 0; i < whole.length; i += 4) {
              differing += whole[i] !== pieces[i] || whole[i + 1] !== pieces[i + 1] || whole[i + 2] !== pieces[i + 2];
              lit += (whole[i] | whole[i + 1] | whole[i + 2]) !== 0;
            }
            return [differing, lit];""")
        self.assertGreater(lit, 0)
        self.assertEqual(differing, 0, "view pixels painted in pieces that differ from the whole picture")

    def test_whole_scales_only_with_scale_whole(self):
        self.open_game(scale="whole")
        self.set_viewport(1366, 768, 1)
        p = self.picture()
        self.assertEqual(p["picture"], {"fit": False, "width": 640, "height": 480})
        self.assertEqual(expected(*p["area"], whole_only=True), (False, 640, 480))

    def test_the_clear_view_shows_what_the_native_host_shows_and_keeps_the_trace(self):
        d = self.driver
        script = GAME + " Right Down wait:500 shot:moved.png Esc y x 5"
        for view in ("plain", "clear"):
            with self.subTest(view=view):
                code, want = webpage.run_native(script, 1, ["e"], {"DORVEX_VIEW": view, "DORVEX_TRACE": "trace.txt"})
                d.get(self.site.url(seed=1, keys=script, args="e", fast=1, trace=1, view=view))
                webpage.wait_state(d, "ended", 120)
                self.assertEqual(d.execute_script("return dorvex.exitCode"), code)
                shots = webpage.canvas_shots(d)
                for file in ("floor.png", "moved.png"):
                    self.assertEqual(png_pixels.differing_pixels(shots[file], want[file]), 0, f"{view} {file}")
                self.assertEqual(webpage.read_file(d, "trace.txt"), want["trace.txt"])
        self.assertGreater(png_pixels.differing_pixels(self.native["plain"]["floor.png"],
                                                       self.native["clear"]["floor.png"]), 0)
        self.assertEqual(self.native["plain"]["trace.txt"], self.native["clear"]["trace.txt"])

    def test_the_button_switches_the_view_at_once_and_the_browser_keeps_it(self):
        d = self.driver
        self.open_game()
        self.assertEqual(d.execute_script("return document.getElementById('clear-view').getAttribute('aria-pressed')"),
                         "false")
        d.find_element("id", "clear-view").click()
        self.assertEqual(d.execute_script("return localStorage.getItem('dorvex-view')"), "clear")
        webpage.wait_for(d, "document.getElementById('clear-view').getAttribute('aria-pressed') === 'true'", 5)
        game_keys.wait_still(d)
        self.assertEqual(png_pixels.differing_pixels(webpage.canvas_png(d), self.native["clear"]["floor.png"]), 0)
        # A new visit without the option: the view the browser kept.
        self.open_game()
        self.assertEqual(png_pixels.differing_pixels(webpage.canvas_png(d), self.native["clear"]["floor.png"]), 0)
        self.assertEqual(d.execute_script("return document.getElementById('clear-view').getAttribute('aria-pressed')"),
                         "true")
        d.find_element("id", "clear-view").click()
        game_keys.wait_still(d)
        self.assertEqual(png_pixels.differing_pixels(webpage.canvas_png(d), self.native["plain"]["floor.png"]), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
