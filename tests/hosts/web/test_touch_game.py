"""A game played on the touch keypad reads the same keys as the same game
typed on a keyboard: the title, the sound question, a name typed through the
keypad's text field (with a Backspace and Enter), the menu, moves in all eight
directions, F2, F1, Esc and y, the colours, the player list, and the quit item."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import game_keys  # noqa: E402
import touch_input  # noqa: E402
import webpage  # noqa: E402

SCRIPT = "Esc 0 A n x Backspace n Enter y Enter 1 Right Down Home PgDn Left End Up PgUp F2 F1 Esc Esc y Enter F3 Ctrl-L Esc 5"

# The same game as keypad buttons ("text:..." through the text field, "field:..."
# an input event of the on-screen keyboard) and as typed keys.
ON_THE_PAD = ["Esc", "0", "abc", "text:A", "text:n", "text:x", "field:deleteContentBackward", "text:n",
              "field:insertLineBreak", "y", "Enter", "1", "→", "↓", "↖", "↘", "←", "↙", "↑", "↗", "sound", "help",
              "Esc", "Esc", "y", "Enter", "colours", "players", "Esc", "5"]
TYPED = [Keys.ESCAPE, "0", "A", "n", "x", Keys.BACKSPACE, "n", Keys.ENTER, "y", Keys.ENTER,
         "1", Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.HOME, Keys.PAGE_DOWN, Keys.ARROW_LEFT, Keys.END, Keys.ARROW_UP,
         Keys.PAGE_UP, Keys.F2, Keys.F1, Keys.ESCAPE, Keys.ESCAPE, "y", Keys.ENTER, Keys.F3,
         (Keys.CONTROL, "l"), Keys.ESCAPE, "5"]


def type_key(driver, key):
    """A key typed on the keyboard; a pair is a modifier held over a key."""
    actions = ActionChains(driver)
    if isinstance(key, tuple):
        actions.key_down(key[0]).send_keys(key[1]).key_up(key[0])
    else:
        actions.send_keys(key)
    actions.perform()


def pad_button(driver, label):
    for b in driver.find_elements(By.CSS_SELECTOR, "#keypad .keypad-key"):
        if b.text == label:
            return b
    raise AssertionError(f"no keypad button {label!r}")


def use_pad(driver, step):
    if step.startswith("text:"):  # what an on-screen keyboard inserts, without key events
        webpage.insert_text(driver, step[5:])
    elif step.startswith("field:"):
        driver.execute_script(
            "document.getElementById('keypad-text').dispatchEvent("
            "new InputEvent('beforeinput', {inputType: arguments[0], cancelable: true, bubbles: true}))", step[6:])
    else:
        touch_input.tap(driver, pad_button(driver, step))


class TouchGameTest(unittest.TestCase):
    def play(self, touch, steps, give):
        driver = webpage.browser(width=1024, height=768, touch=touch)
        try:
            driver.get(self.site.url(seed=1, args="e", trace=1))
            webpage.wait_state(driver, "running")
            if webpage.can_touch() or not touch:
                self.assertEqual(driver.find_element(By.ID, "pad-slot").is_displayed(), touch)
            else:
                webpage.show_keypad(driver)
            for step in steps:
                give(driver, step)
                if step != "abc":
                    game_keys.wait_still(driver)
            webpage.wait_state(driver, "ended", timeout=20)
            self.assertEqual(driver.execute_script("return dorvex.exitCode"), 0)
            register = webpage.read_file(driver, "dorvex.dat")
            return game_keys.read_keys(driver), register
        finally:
            driver.quit()

    @classmethod
    def setUpClass(cls):
        cls.site = webpage.Site()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def test_the_keypad_and_the_keyboard_give_the_game_the_same_keys(self):
        code, files = webpage.run_native(SCRIPT + "\n", 1, args=("e",), env={"DORVEX_TRACE": "trace.txt"})
        self.assertEqual(code, 0)
        native = [int(l.split()[2]) for l in files["trace.txt"].decode().splitlines() if l.split()[1] == "ReadKey"]

        typed, typed_register = self.play(False, TYPED, type_key)
        tapped, tapped_register = self.play(True, ON_THE_PAD, use_pad)
        self.assertEqual(typed, native)
        self.assertEqual(tapped, native)
        self.assertEqual(tapped_register, files["DORVEX.dat"])
        self.assertEqual(typed_register, files["DORVEX.dat"])


# Viewport (CSS pixels, pixel ratio) -> where the pad goes.
LAYOUTS = [
    ((1024, 768, 1), "beside"), ((1024, 768, 2), "beside"), ((768, 1024, 1), "below"),
    ((768, 1024, 2), "below"), ((390, 844, 3), "below"), ((844, 390, 3), "beside"),
    ((360, 640, 1), "below"),
]


class TouchLayoutTest(unittest.TestCase):
    def test_the_pad_goes_beside_in_landscape_and_below_in_portrait_and_the_screen_keeps_square_pixels(self):
        site = webpage.Site()
        driver = webpage.browser(touch=True)
        try:
            driver.get(site.url(seed=1, args="e"))
            webpage.wait_state(driver, "running")
            webpage.show_keypad(driver)
            for (width, height, ratio), place in LAYOUTS:
                with self.subTest(width=width, height=height, ratio=ratio):
                    reason = webpage.viewport_reason(width, height, ratio)
                    if reason:
                        webpage.skip_step(reason, f"the layout at {width} x {height} CSS px, pixel ratio {ratio}")
                        continue
                    webpage.set_viewport(driver, width, height, ratio, mobile=True)
                    box = driver.execute_script("""
                        const r = (id) => document.getElementById(id).getBoundingClientRect();
                        const c = r(dorvex.picture.fit ? 'view' : 'screen'), p = r('keypad');
                        const a = document.getElementById('screen-area');
                        return {canvas: [c.left, c.top, c.width, c.height], pad: [p.left, p.top, p.width, p.height],
                                area: [a.clientWidth, a.clientHeight], fit: dorvex.picture.fit};""")
                    # Every button a finger uses is at least 44 CSS px each way, or as
                    # wide as seven keys in a row allow (with nine gaps of 6 px).
                    least = min(44, (width - 9 * 6) / 7) if place == "below" else 44
                    small = driver.execute_script("""
                        return [...document.querySelectorAll('#keypad .keypad-key, #bar button')]
                          .filter((b) => b.offsetParent !== null)
                          .map((b) => [b.textContent, b.getBoundingClientRect()])
                          .filter(([, r]) => r.width < arguments[0] - 0.05 || r.height < arguments[0] - 0.05)
                          .map(([t, r]) => `${t} ${r.width.toFixed(1)}x${r.height.toFixed(1)}`);""", least)
                    if webpage.can_touch():
                        self.assertEqual(small, [])
                    else:  # the buttons are made large for a coarse pointer
                        webpage.skip_step(webpage.CANNOT_TOUCH, "the size of the buttons under a finger")
                    cx, cy, cw, ch = box["canvas"]
                    px, py, pw, ph = box["pad"]
                    if place == "beside":
                        self.assertGreaterEqual(px, cx + cw)
                    else:
                        self.assertGreaterEqual(py, cy + ch)
                    self.assertLessEqual(px + pw, width + 0.5)
                    self.assertLessEqual(py + ph, height + 0.5)
                    self.assertAlmostEqual(cw * 3, ch * 4, delta=0.05)  # square pixels
                    # As large as the area allows (in steps of 4 x 3 device pixels, whole
                    # CSS pixels at a pixel ratio of 2 or 3), or a whole scale nearly as large.
                    aw, ah = box["area"]
                    largest = min(aw, ah * 4 / 3) * ratio
                    device = cw * ratio
                    if box["fit"]:
                        self.assertAlmostEqual(device, largest, delta=4 * ratio)
                    else:
                        self.assertEqual(device % 640, 0)
                        self.assertGreaterEqual(device, 0.95 * largest - 0.5)
        finally:
            driver.quit()
            site.close()


if __name__ == "__main__":
    unittest.main()
