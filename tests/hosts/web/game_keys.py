"""Giving the game keys at a player's pace: the next key only once the screen
has stood still for a moment (the tests run the game with "e", no idle
animation, so a still screen is a game waiting for a key; a black one is a
screen still being built in the dark), and the game's key
reads from its trace (the page's trace=1 option; the trace is complete once the
program has ended)."""
import time

import webpage

STILL_S = 0.6


def screen_hash(driver):
    return webpage.read_script(driver, """
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let h = 0, lit = 0;
        for (let i = 0; i < d.length; i += 4) {
          h = (Math.imul(h, 31) + d[i] + (d[i + 1] << 8) + (d[i + 2] << 16)) | 0;
          lit |= d[i] | d[i + 1] | d[i + 2];
        }
        return lit ? h : null;""")


def wait_still(driver, timeout=20):
    """Waits until the canvas has not changed for STILL_S seconds, and is not black."""
    end = time.monotonic() + timeout
    last, since = screen_hash(driver), time.monotonic()
    while last is None or time.monotonic() - since < STILL_S:
        if time.monotonic() > end:
            raise TimeoutError("the screen did not come to rest")
        time.sleep(0.1)
        now = screen_hash(driver)
        if now != last:
            last, since = now, time.monotonic()


def read_keys(driver):
    """The codes of every ReadKey in the trace, in order."""
    trace = webpage.read_file(driver, "trace.txt") or b""
    return [int(line.split()[2]) for line in trace.decode().splitlines() if line.split()[1:2] == ["ReadKey"]]
