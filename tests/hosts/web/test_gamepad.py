"""A game played on the page with a gamepad (navigator.getGamepads mocked by
a pad of the standard layout) reads the same keys and saves the same register
as the same game typed on the native host; the name is picked with the pad's
picker, which shows over the screen and not on it."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_keys  # noqa: E402
import webpage  # noqa: E402

A, B, X, Y, L1, R1, SELECT, START, L3, R3, UP, DOWN, LEFT, RIGHT = 0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15

# Presses of the standard layout's buttons (held together) and whether the
# game's screen changes with them (the picker's moves do not touch it).
GAME = [
    ([A], True),       # the title ends
    ([START], True),   # "1": sound on
    ([R3], False), ([RIGHT], False), ([A], True),                             # B
    ([DOWN], False), ([DOWN], False), ([DOWN], False), ([A], True),           # o
    ([UP], False), ([A], True),                                               # b
    ([START], True), ([X], True), ([START], True),                            # Enter, y, Enter
    ([R3], False), ([START], True),                                           # "1": a game
    ([RIGHT], True), ([DOWN], True), ([RIGHT, DOWN], True),                   # Right, Down, PgDn
    ([B], True), ([X], True), ([A], True),                                    # Esc, y, Enter
]
QUIT = [SELECT, LEFT]  # "5"
TYPED = "Enter 1 B o b Enter y Enter 1 Right Down PgDn Esc y Enter 5"

# A pad of the standard layout, found when the page asks for pads. A press is
# as the page sees it: its buttons go down at the page's first read of the pad
# after it is asked for, stay down for its `ms` of the page's clock, and are
# let go at the first read after that, however seldom a slow page reads.
MOCK = """
    window.fakePad = { connected: true, axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.padSeen = false;
    window.padPress = null;
    const set = (buttons, down) => {
      for (const b of buttons) { fakePad.buttons[b].pressed = down; fakePad.buttons[b].value = down ? 1 : 0; }
    };
    Object.defineProperty(navigator, 'getGamepads', { configurable: true,
      value: () => {
        window.padSeen = true;
        const p = window.padPress, now = performance.now();
        if (p && p.from === null) { p.from = now; set(p.buttons, true); }
        else if (p && !p.done && now - p.from >= p.ms) { set(p.buttons, false); p.done = true; }
        return [window.fakePad];
      } });
    window.dispatchEvent(new Event('gamepadconnected'));"""
PRESS = "window.padPress = { buttons: arguments[0], ms: arguments[1] ?? Infinity, from: null, done: false }"


def press(driver, buttons, ms=150):
    """The buttons held together for ms of the page's time; returns once the
    page has read them let go. (Held for a time of the test's own, a press fell
    between two reads of a WebKitGTK on two busy cores, 250 ms apart.)"""
    driver.execute_script(PRESS, buttons, ms)
    webpage.wait_for(driver, "window.padPress.done", 20)


def hold(driver, buttons):
    """The buttons held from the page's next read of the pad on."""
    driver.execute_script(PRESS, buttons, None)


# Before the page's scripts: a Gamepad API that counts its polls, a count of
# the animation frames the browser draws (at its own rate: a loaded machine's
# software-drawn WebKitGTK may draw 10 a second) and of those in which the page
# listened for pads; padArrives(pad) stands for a browser that tells of a pad
# to a listener at once, or to the next one when no one listens.
COUNTING = """
    window.pads = []; window.padPolls = 0; window.frameCount = 0; window.listenedFrames = 0;
    Object.defineProperty(navigator, 'getGamepads', { configurable: true,
      value: () => { ++window.padPolls; return window.pads; } });
    let listeners = 0, untold = false;
    const connected = () => window.dispatchEvent(new Event('gamepadconnected'));
    const add = window.addEventListener.bind(window), remove = window.removeEventListener.bind(window);
    window.addEventListener = (type, f, o) => {
      add(type, f, o);
      if (type !== 'gamepadconnected') return;
      ++listeners;
      if (untold) { untold = false; setTimeout(connected); }
    };
    window.removeEventListener = (type, f, o) => {
      remove(type, f, o);
      if (type === 'gamepadconnected') --listeners;
    };
    window.padArrives = (pad) => { window.pads = [pad]; if (listeners > 0) connected(); else untold = true; };
    const count = () => { ++window.frameCount; if (listeners > 0) ++window.listenedFrames;
      requestAnimationFrame(count); };
    requestAnimationFrame(count);"""


class GamepadPlaysTheGame(webpage.SiteTest):
    def test_the_page_listens_in_spells_and_polls_only_while_a_pad_is_there(self):
        d = webpage.browser(width=1024, height=768)
        read = lambda: d.execute_script("return [window.padPolls, window.frameCount, window.listenedFrames]")  # noqa: E731
        try:
            self.site.prelude = COUNTING
            d.get(self.site.url(seed=7, args="e"))
            webpage.wait_state(d, "running")
            polls0, frames0, listened0 = read()
            time.sleep(3.0)
            polls, frames, listened = (b - a for a, b in zip((polls0, frames0, listened0), read()))
            self.assertGreater(frames, 10)
            self.assertLess(polls, frames / 4, "polled every frame with no pad")
            # Chromium reads every pad on a thread of its own while a listener is there.
            self.assertGreater(listened, 0, "never listened for a pad")
            self.assertLess(listened, frames / 2, "listened all the time with no pad")

            d.execute_script("window.padArrives({ connected: true, axes: [0, 0], buttons: [] })")
            webpage.wait_for(d, f"window.padPolls > {read()[0] + 3}", 5)  # at the next spell at the latest
            before, frames0, _ = read()
            time.sleep(0.5)
            polls, frames, _ = read()
            self.assertGreater(frames - frames0, 2)
            self.assertGreaterEqual(polls - before, frames - frames0 - 2, "a connected pad is polled every frame")

            d.execute_script("window.pads = []; window.dispatchEvent(new Event('gamepaddisconnected'));")
            time.sleep(0.3)
            gone, frames0, listened0 = read()
            time.sleep(3.0)
            polls, frames, listened = read()
            self.assertLess(polls - gone, (frames - frames0) / 4, "polled after the last pad left")
            self.assertLess(listened - listened0, (frames - frames0) / 2, "listened all the time after the pad left")
        finally:
            self.site.prelude = None
            d.quit()

    def test_a_pad_game_reads_the_keys_of_the_typed_game(self):
        d = webpage.browser(width=1024, height=768)
        try:
            d.get(self.site.url(seed=7, args="e v 0", trace=1))
            webpage.wait_state(d, "running")
            d.execute_script(MOCK)
            webpage.wait_for(d, "window.padSeen", 5)  # at the page's next spell of listening
            time.sleep(1.0)  # the title animation plays until a key comes
            picker_seen = False
            for buttons, changes_screen in GAME:
                press(d, buttons)
                if buttons == [R3] and not picker_seen:
                    picker_seen = d.execute_script(
                        "const p = document.getElementById('pad-picker'); return Boolean(p) && !p.hidden")
                    shown = d.execute_script("return document.querySelector('#pad-picker .chosen').textContent")
                    self.assertEqual(shown, "A", "the picker starts on A")
                if changes_screen:
                    game_keys.wait_still(d)
            hold(d, QUIT)
            webpage.wait_state(d, "ended", 20)
            self.assertEqual(d.execute_script("return dorvex.exitCode"), 0)
            pad_keys = game_keys.read_keys(d)
            register = webpage.read_file(d, "dorvex.dat")
        finally:
            d.quit()
        self.assertTrue(picker_seen, "the picker showed over the screen")
        code, files = webpage.run_native(TYPED + "\n", 7, ("e", "v", "0"), {"DORVEX_TRACE": "trace.txt"})
        self.assertEqual(code, 0)
        native = [int(l.split()[2]) for l in files["trace.txt"].decode().splitlines() if l.split()[1] == "ReadKey"]
        self.assertEqual(pad_keys, native)
        self.assertEqual(register, files["DORVEX.dat"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
