"""Replays in the browser match the native headless host: the same key script
and seed at fast=1 give the same exit code, the same files (the register, the
sound setting, the trace, every screenshot byte for byte) and a canvas whose
pixels equal the native screenshot at every shot."""
import sys
import time
import unittest
import urllib.parse

import png_pixels
import webpage

# name, key script, seed, the game's command line
CASES = [
    ("first run with music, to the menu",
     "Space 1 A n n Enter y Enter shot:menu.png 5", 1, ""),
    ("a game: steps, help, colours, quit, summary",
     "Space 0 A n n Enter y x 1 shot:game.png Right Right Down shot:steps.png F1 shot:help.png Esc "
     "F3 shot:colours.png Esc y shot:summary.png x shot:back.png 5", 7, ""),
    ("fixed floor without pauses or idle animation",
     "Space 0 Z o e Enter y x 1 Up Left Home shot:floor.png Esc y x 5", 3, "h v 0 e"),
    ("the player list in the name dialog",
     "Space 0 A n Ctrl-L shot:list.png Esc Backspace Backspace B o b Enter y x 5", 11, ""),
]


class ReplaysMatchTheNativeHost(webpage.SiteTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver = webpage.browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        super().tearDownClass()

    def play(self, script, seed, args="", trace=True):
        d = self.driver
        d.get(self.site.url(seed=seed, keys=script, args=args or None, fast=1, trace=1 if trace else None))
        webpage.wait_state(d, "ended", 120)
        return d.execute_script("return dorvex.exitCode")

    def test_every_file_and_every_shot(self):
        for name, script, seed, args in CASES:
            with self.subTest(name):
                want_code, want = webpage.run_native(script, seed, args.split(), {"DORVEX_TRACE": "trace.txt"})
                code = self.play(script, seed, args)
                self.assertEqual(code, want_code)
                shots = webpage.canvas_shots(self.driver)
                self.assertEqual(sorted(shots), sorted(f for f in want if f.endswith(".png")))
                for file, data in want.items():
                    got = webpage.read_file(self.driver, file)
                    self.assertTrue(got == data, f"{file} differs")
                for file, png in shots.items():
                    self.assertEqual(png_pixels.differing_pixels(png, want[file]), 0, f"canvas at {file}")

    def test_endings(self):
        # name, script, exit code, files the run leaves (besides the trace)
        endings = [
            ("Ctrl-S closes the graphics: the next drawing ends the run", "Space 0 a b Ctrl-S", 1,
             ["dorvex.cfg"]),
            ("a used-up script ends the run", "Space 0 A n n Enter n", 99, ["dorvex.cfg"]),
            ("the quit item", "Space 0 A n n Enter y x 5", 0, ["DORVEX.dat", "dorvex.cfg"]),
        ]
        for name, script, code, files in endings:
            with self.subTest(name):
                want_code, want = webpage.run_native(script, 5, (), {"DORVEX_TRACE": "trace.txt"})
                self.assertEqual(want_code, code)
                self.assertEqual(self.play(script, 5), code)
                self.assertEqual(sorted(want), sorted(files + ["trace.txt"]))
                for file in want:
                    got = webpage.read_file(self.driver, file)
                    self.assertTrue(got == want[file], f"{file} differs")
                # The page shows the text screen as the program left it: light grey on black.
                _, _, pixels = png_pixels.rgb_pixels(webpage.canvas_png(self.driver))
                colours = {pixels[i:i + 3] for i in range(0, len(pixels), 3)}
                self.assertEqual(colours, {b"\0\0\0", b"\xaa\xaa\xaa"})
                self.assertTrue(self.driver.execute_script(
                    "return !document.getElementById('play-again').hidden"))

    def test_options_in_the_fragment(self):
        # A key script too long for a server's request line goes after the #.
        script = "Space 0 A n n Enter y " + "Right Left " * 4000 + "x 5"
        want_code, want = webpage.run_native(script, 5, (), {"DORVEX_TRACE": "trace.txt"})
        self.assertEqual(want_code, 0)
        self.driver.get(self.site.url() + "#" + urllib.parse.urlencode({"seed": 5, "keys": script, "fast": 1, "trace": 1}))
        webpage.wait_state(self.driver, "ended", 120)
        self.assertEqual(self.driver.execute_script("return dorvex.exitCode"), 0)
        for file in want:
            self.assertTrue(webpage.read_file(self.driver, file) == want[file], f"{file} differs")

    def test_fast_without_a_key_script_is_a_normal_page(self):
        self.driver.get(self.site.url(seed=1, fast=1))
        webpage.wait_state(self.driver, "running")
        time.sleep(2)  # a run without pacing would have been ended by now, with nothing to replay
        self.assertEqual(self.driver.execute_script("return [dorvex.state, dorvex.exitCode]"), ["running", None])

    def test_bad_settings_stop_before_the_game(self):
        for name, options in [("a seed that is not a number", {"seed": "x1", "keys": "Space"}),
                              ("a bad key token", {"seed": "1", "keys": "Space Frobnicate"})]:
            with self.subTest(name):
                self.driver.get(self.site.url(fast=1, **options))
                webpage.wait_state(self.driver, "ended", 60)
                self.assertEqual(self.driver.execute_script("return dorvex.exitCode"), 98)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
