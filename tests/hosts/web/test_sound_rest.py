"""The page's audio rests through silence: a game with the music off (answer
"0"), a few steps, seconds apart, each with the speaker's click. Between the clicks the
AudioContext is suspended; each click wakes it and is played; and what the
worklet received, the silence the page left out counted where it was, is
every sample of the native host's run in order. Where the engine wakes its
audio slowly the page never rests, and the samples are the same. Run it on
its own: it keeps real time."""
import base64
import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402
from test_sound import RATE, wav_samples  # noqa: E402

STEPS = 4
SCRIPT = "Space 0 A n n Enter y Enter 1 wait:2500" + " Right wait:2500" * STEPS + " wait:20000 Esc y Enter 5"
CLICKS = 3             # heard by 16 s of the run (at 7.4, 11.6 and 15.1 s), seconds apart
HEARD_SECONDS = 16


def runs_of_sound(samples, gap):
    """How many stretches of sound, apart by more than `gap` silent samples."""
    runs, quiet = 0, gap + 1
    for s in samples:
        if s:
            if quiet > gap:
                runs += 1
            quiet = 0
        else:
            quiet += 1
    return runs


class AudioRestsThroughSilence(unittest.TestCase):
    def test_clicks_wake_it(self):
        site = webpage.Site()
        d = webpage.browser(width=1024, height=768)
        seen_asleep = False
        try:
            d.get(site.url(seed=4, keys=SCRIPT, keepsound=1, keepplayed=1, ratebound=0))
            webpage.wait_state(d, "running")
            webpage.click(d, "#screen-area")
            end = time.monotonic() + 60
            while time.monotonic() < end:
                state = webpage.read_script(d, "const s = dorvex.soundState(); return [s.rest, s.playing]")
                seen_asleep = seen_asleep or (state[0]["resting"] and not state[1])
                heard = d.execute_async_script(
                    "dorvex.soundReport().then((r) => arguments[arguments.length - 1](r ? r.first + r.received : 0))")
                if heard > HEARD_SECONDS * RATE:
                    break
                time.sleep(0.5)
            rest = webpage.read_script(d, "return dorvex.soundState().rest")
            report = d.execute_async_script("dorvex.soundReport().then(arguments[arguments.length - 1])")
        finally:
            d.quit()
            site.close()
        self.assertIsNotNone(report, "no AudioWorklet")
        self.assertEqual((report["counts"]["dryRuns"], report["counts"]["overflows"]), (0, 0))
        self.assertEqual(report["received"], report["posted"])
        self.assertEqual(report["receivedCheck"], report["check"])
        got = struct.unpack(f"<{report['received']}h", base64.b64decode(report["kept"]))
        code, files = webpage.run_native(SCRIPT, 4, env={"DORVEX_WAV": "sound.wav"})
        self.assertEqual(code, 0)
        native = wav_samples(files["sound.wav"])
        want = native[report["first"]:report["first"] + len(got)]
        self.assertEqual(len(want), len(got))
        self.assertGreaterEqual(runs_of_sound(got, RATE // 2), CLICKS, "the clicks were made")
        differ = [i for i in range(len(got)) if got[i] != want[i]]
        self.assertEqual(differ[:5], [], f"{len(differ)} samples differ from the native host's")

        played = struct.unpack(f"<{len(base64.b64decode(report['played'])) // 2}h", base64.b64decode(report["played"]))
        self.assertGreaterEqual(runs_of_sound(played, RATE // 2), CLICKS, "every click was played")
        if not rest["can"]:
            webpage.skip_step(f"its audio woke in {rest['slowestWake']:.0f} ms or started slowly",
                              "the audio resting through silence")
            self.assertEqual((rest["rests"], rest["leftOut"]), (0, 0))
            return
        self.assertTrue(seen_asleep, "the context was seen suspended between clicks")
        self.assertGreaterEqual(rest["rests"], CLICKS, "it rested before each click")
        self.assertGreater(rest["leftOut"], CLICKS * RATE, "the silence between clicks was left out")
        self.assertLess(len(played), len(got) - CLICKS * RATE, "and not played")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
