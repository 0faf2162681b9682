"""The page's sound at real time: over 10 s of the main menu with the music,
the worklet receives every sample the program rendered, in order, and they are
the native host's samples of the same key script from the moment the audio
started. Run it on its own: it keeps real time."""
import base64
import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402

SCRIPT = "Space 1 A n n Enter y Enter wait:40000 5"  # music on, then 40 s in the menu
RATE = 44100
# Chromium keeps real time on any machine we test on: nearly all of the 10.5 s
# must have reached the worklet. Firefox and WebKitGTK (compositing in
# software) fall behind on a loaded machine, and the page then slows its clock
# with them; what they must show is every sample, in order, as the native host
# made it. Their cost is measured by tools/dev/web_bench.py, not here.
LEAST_SECONDS = 9.5 if webpage.ENGINE == "chromium" else 4.0


def wav_samples(wav):
    """The 16-bit mono samples of a WAV file."""
    assert wav[:4] == b"RIFF" and wav[8:12] == b"WAVE"
    at = 12
    while at < len(wav):
        kind, size = struct.unpack("<4sI", wav[at:at + 8])
        if kind == b"data":
            body = wav[at + 8:]  # a streamed file may leave the size open: to the end
            body = body[:min(len(body), size)] if size != 0xFFFFFFFF else body
            return struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])
        at += 8 + size + (size & 1)
    raise AssertionError("no data chunk")


class WorkletReceivesEverySample(unittest.TestCase):
    def test_ten_seconds_of_music(self):
        site = webpage.Site()
        d = webpage.browser(width=1024, height=768)
        try:
            d.get(site.url(seed=2, keys=SCRIPT, keepsound=1, ratebound=0))  # every sample as made
            webpage.wait_state(d, "running")
            webpage.click(d, "#screen-area")  # the audio starts on a click (on the picture)
            time.sleep(10.5)
            report = d.execute_async_script("dorvex.soundReport().then(arguments[arguments.length - 1])")
        finally:
            d.quit()
            site.close()
        self.assertIsNotNone(report, "no AudioWorklet")
        self.assertEqual(report["received"], report["posted"])
        self.assertEqual(report["receivedCheck"], report["check"])
        self.assertGreater(report["received"], LEAST_SECONDS * RATE)
        got = struct.unpack(f"<{report['received']}h", base64.b64decode(report["kept"]))

        code, files = webpage.run_native(SCRIPT, 2, env={"DORVEX_WAV": "sound.wav"})
        self.assertEqual(code, 0)
        native = wav_samples(files["sound.wav"])
        first = report["first"]
        want = native[first:first + len(got)]
        self.assertEqual(len(want), len(got))
        self.assertGreater(sum(1 for s in got if s), RATE, "the music is heard")
        differ = [i for i in range(len(got)) if got[i] != want[i]]
        self.assertEqual(differ[:5], [], f"{len(differ)} samples differ from the native host's")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
