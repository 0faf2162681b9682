"""The page's sound against an audio clock that is not the page's: the worklet
takes 0.99, 1 and 1.01 times the context's rate of samples a block (a sound
card 1 % slow, on time, 1 % fast) and keeps all it took; the program's rate
control must hold its queue there with no correction at all. What it took,
over a game with music and clicks that ends with the quit item, is measured
against the native host's WAV of the same key script: no gap, no step beyond
the music's own, the pitch within the ratio's 0.5 %, every sample played and
the end fading to zero. Run it on its own: it keeps real time."""
import base64
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402
from test_sound import wav_samples  # noqa: E402

# Music on, a game of steps with a click each, out of it and the quit item (about 17 s).
SCRIPT = ("Space 1 A n n Enter y Enter 1 wait:1500"
          + " Right wait:700 Down wait:700 Left wait:700 Up wait:700" * 4 + " Esc y Enter 5")
MEASURE = os.path.join(webpage.NATIVE, "tests", "measure_stream")
PACES = {"slow": 0.99, "nominal": 1.0, "fast": 1.01}
BOUND = 0.005 + 0.0002                  # the ratio's bound, and what the measure may add
# Measured on the test machine (no GPU): WebKitGTK's drawing, composited by
# software GL, keeps the program behind real time, so the worklet runs dry
# whatever the rate control does (23-31 dry runs a pace, median SNR -2 dB; with
# WEBKIT_DISABLE_COMPOSITING_MODE=1 still 0, 0 and 1). What this test shows
# needs a producer that keeps up.
WEBKIT_BEHIND = ("WebKitGTK composited in software GL falls behind real time on this machine: the worklet "
                 "runs dry (23-31 times a pace), which says nothing of the rate control")


def measure(played, wav):
    """The window's device measure of the samples played against the WAV's."""
    with tempfile.TemporaryDirectory(prefix="dorvex-pace-") as work:
        paths = []
        for name, samples in (("played.raw", played), ("wav.raw", wav)):
            paths.append(os.path.join(work, name))
            with open(paths[-1], "wb") as f:
                f.write(samples)
        out = subprocess.run([MEASURE, *paths], check=True, capture_output=True, text=True).stdout
    return {k: float(v) for k, v in (line.split() for line in out.splitlines())}


class ConsumerOffItsPace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        code, files = webpage.run_native(SCRIPT, 3, env={"DORVEX_WAV": "sound.wav"})
        assert code == 0, code
        cls.wav = wav_samples(files["sound.wav"])
        cls.site = webpage.Site()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def play(self, pace):
        d = webpage.browser(width=1024, height=768)
        try:
            d.get(self.site.url(seed=3, keys=SCRIPT, keepplayed=1, testpace=pace))
            webpage.wait_state(d, "running")
            webpage.click(d, "#screen-area")  # the audio starts on a click (on the picture)
            webpage.wait_state(d, "ended", timeout=90)
            time.sleep(0.5)  # what was queued plays out
            return d.execute_async_script("dorvex.soundReport().then(arguments[arguments.length - 1])")
        finally:
            d.quit()

    def test_paces(self):
        if webpage.ENGINE == "webkit":
            self.skipTest(WEBKIT_BEHIND)
        wav = b"".join(int(s).to_bytes(2, "little", signed=True) for s in self.wav)
        for name, pace in PACES.items():
            with self.subTest(name):
                report = self.play(pace)
                self.assertIsNotNone(report, "no AudioWorklet")
                played = base64.b64decode(report["played"])
                m = measure(played, wav)
                c, control = report["counts"], report["control"]
                print(f"{name} ({pace}): {m}\n  worklet {c}\n  rate control {control}", file=sys.stderr)
                # Not one correction: the rate control kept the queue.
                self.assertEqual((c["dryRuns"], c["overflows"]), (0, 0))
                self.assertEqual(m["aligned"], 1)
                self.assertEqual(m["gaps"], 0, "runs of zeros inside the sound")
                self.assertLessEqual(m["largestStep"], m["wavLargestStep"] * 1.03 + 8)
                self.assertGreaterEqual(m["lowestPace"], 1 - BOUND)
                self.assertLessEqual(m["highestPace"], 1 + BOUND)
                self.assertLess(abs(m["unplayed"]), 64, "every sample of the sound was played")
                self.assertLessEqual(m["endOverEnvelope"], 1.0, "the end falls to zero")
                # The stream is the WAV, resampled: the worst windows are the
                # music's first notes and the clicks, whose edges the two
                # interpolators render differently (16-27 dB in the runs seen).
                self.assertGreaterEqual(m["medianSnrDb"], 40)
                self.assertGreaterEqual(m["worstSnrDb"], 12)
                self.assertLessEqual(control["highestRatio"], 1.005)
                self.assertGreaterEqual(control["lowestRatio"], 0.995)
                self.assertAlmostEqual(control["pace"], pace - 1, delta=0.003, msg="the clock's pace as learnt")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
