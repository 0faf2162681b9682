"""The bar's two volume sliders: the music's and the speaker's levels, kept in
the browser, applied where the sound is made (the native host's DORVEX_VOLUME
gives the same samples), moved by keys that never reach the game and by a
finger, and leaving the trace as it was. Run it on its own: it keeps real time."""
import base64
import json
import os
import struct
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import touch_input  # noqa: E402
import webpage  # noqa: E402
from test_sound import wav_samples  # noqa: E402

SCRIPT = "Space 1 A n n Enter y Enter wait:7000 5"  # music on, 7 s of the main menu, the quit item
SEED = 2
FADE = 220


def received(report):
    return struct.unpack(f"<{report['received']}h", base64.b64decode(report["kept"]))


class LevelsTest(webpage.SiteTest):
    def run_page(self, levels, during=None):
        """The script played with the stored levels; `during(driver)` runs once
        the sound plays. (slider values, what the worklet received from the
        audio's start on, the page's trace, the driver's log of the page)"""
        d = webpage.browser(width=1024, height=768)
        try:
            d.get(self.site.url(seed=SEED, args="e"))  # the site's storage, then the replay
            webpage.wait_state(d, "running")
            d.execute_script("localStorage.setItem('dorvex-levels', arguments[0])", json.dumps(levels))
            d.get(self.site.url(seed=SEED, keys=SCRIPT, keepsound=1, ratebound=0, trace=1))
            webpage.wait_state(d, "running")
            shown = d.execute_script(
                "return ['music-level', 'speaker-level'].map((id) => [document.getElementById(id).value,"
                " document.getElementById(id).getAttribute('aria-valuetext')])")
            webpage.click(d, "#screen-area")  # the audio starts on a click (on the picture)
            webpage.wait_for(d, "dorvex.soundPlaying()", 10)
            if during:
                during(d)
            webpage.wait_state(d, "ended", timeout=60)
            self.assertEqual(d.execute_script("return dorvex.exitCode"), 0)
            report = d.execute_async_script("dorvex.soundReport().then(arguments[arguments.length - 1])")
            trace = webpage.read_file(d, "/out/trace.txt")
            stored = json.loads(d.execute_script("return localStorage.getItem('dorvex-levels')"))
            return shown, report, trace, stored
        finally:
            d.quit()

    def native(self, volume=None):
        env = {"DORVEX_WAV": "sound.wav", "DORVEX_TRACE": "trace.txt"}
        if volume:
            env["DORVEX_VOLUME"] = volume
        code, files = webpage.run_native(SCRIPT, SEED, env=env)
        self.assertEqual(code, 0)
        return wav_samples(files["sound.wav"]), files["trace.txt"]

    def test_stored_levels_apply_from_the_first_sample_as_the_window_applies_them(self):
        shown, report, trace, stored = self.run_page({"music": 40, "speaker": 70})
        self.assertEqual(shown, [["40", "40 %"], ["70", "70 %"]])
        self.assertEqual(stored, {"music": 40, "speaker": 70})
        got = received(report)
        wav, native_trace = self.native("40,70")
        want = wav[report["first"]:report["first"] + len(got)]
        self.assertGreater(sum(1 for s in got if s), 44100, "the music is heard")
        self.assertEqual(len(got), len(want))
        differ = [i for i in range(len(got)) if got[i] != want[i]]
        self.assertEqual(differ[:5], [], f"{len(differ)} samples differ from DORVEX_VOLUME=40,70's")
        _, full_trace = self.native()
        self.assertEqual(trace, full_trace, "the levels leave the trace as it is")
        self.assertEqual(trace, native_trace)

    def test_keys_on_a_slider_move_it_and_never_reach_the_game(self):
        def silence_the_music(d):
            # Two seconds of the game's sound first, by its own clock (an engine
            # that falls behind real time takes longer).
            end = time.monotonic() + 30
            while d.execute_async_script(
                    "dorvex.soundReport().then((r) => arguments[arguments.length - 1](r.received))") < 2 * 44100:
                self.assertLess(time.monotonic(), end, "no two seconds of sound")
                time.sleep(0.25)
            slider = d.find_element(By.ID, "music-level")
            d.execute_script("arguments[0].focus()", slider)  # as Tab would
            slider.send_keys(Keys.ARROW_DOWN)
            slider.send_keys(Keys.HOME)
            slider.send_keys(Keys.ESCAPE)  # the keys go back to the game
            self.assertFalse(d.execute_script("return document.activeElement === arguments[0]", slider))

        shown, report, trace, stored = self.run_page({"music": 100, "speaker": 100}, silence_the_music)
        self.assertEqual(shown, [["100", "100 %"], ["100", "100 %"]])
        self.assertEqual(stored, {"music": 0, "speaker": 100})
        wav, native_trace = self.native()
        self.assertEqual(trace, native_trace, "no key reached the game: the replay played to its end as it was")
        got = received(report)
        want = wav[report["first"]:report["first"] + len(got)]
        first = next(i for i in range(len(got)) if got[i] != want[i])
        self.assertGreater(first, 44100, "the music played whole before the keys")
        # Down by 1 %, then to 0, 5 ms each: never louder than the music, never
        # a step, and then nothing (the main menu has no other sound).
        last = max(i for i in range(len(got)) if got[i])
        self.assertLess(last - first, 44100, "silent within a second of the keys")
        self.assertTrue(all(abs(got[i]) <= abs(want[i]) + 1 for i in range(first, last + 1)))
        step = max(abs(a - b) for a, b in zip(got[first:], got[first + 1:]))
        self.assertLessEqual(step, max(abs(a - b) for a, b in zip(want, want[1:])))
        self.assertGreater(len(got) - last, 2 * 44100, "and silent for the rest of the run")

LAYOUTS = [(1024, 768, 1), (390, 844, 3), (360, 640, 1)]


class LevelsUnderAFingerTest(webpage.SiteTest):
    def test_sliders_are_large_enough_to_touch_within_the_screen_and_give_the_keys_back(self):
        d = webpage.browser(touch=True)
        try:
            d.get(self.site.url(seed=1, args="e"))
            webpage.wait_state(d, "running")
            for width, height, ratio in LAYOUTS:
                with self.subTest(width=width, height=height):
                    reason = webpage.viewport_reason(width, height, ratio)
                    if reason:
                        webpage.skip_step(reason, f"the sliders at {width} x {height} CSS px, pixel ratio {ratio}")
                        continue
                    webpage.set_viewport(d, width, height, ratio, mobile=True)
                    boxes = d.execute_script("""return ['music-level', 'speaker-level'].map((id) => {
                        const r = document.getElementById(id).getBoundingClientRect();
                        return [r.left, r.top, r.width, r.height]; })""")
                    for left, top, w, h in boxes:
                        if webpage.can_touch():
                            self.assertGreaterEqual(h, 44)
                            self.assertGreaterEqual(w, 44)
                        else:  # large for a coarse pointer
                            webpage.skip_step(webpage.CANNOT_TOUCH, "the sliders' size under a finger")
                        self.assertGreaterEqual(left, 0)
                        self.assertLessEqual(left + w, width + 0.5)
                        self.assertLessEqual(top + h, height + 0.5)
            slider = d.find_element(By.ID, "speaker-level")
            left, top, w, h = d.execute_script(
                "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height]", slider)
            point = {"x": left + w * 0.25, "y": top + h / 2}
            touch_input.tap(d, point)
            webpage.wait_for(d, "Number(document.getElementById('speaker-level').value) < 50", 5)
            self.assertFalse(d.execute_script("return document.activeElement === arguments[0]", slider),
                             "after a tap the keys are the game's")
            stored = json.loads(d.execute_script("return localStorage.getItem('dorvex-levels')"))
            self.assertEqual(stored["music"], 100)
            self.assertLess(stored["speaker"], 50)
        finally:
            d.quit()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
