"""Real key events reach the game as keystrokes of a PC: the arrows, the keypad
digits (by Num Lock), F1, F3, Esc and y give the same key reads as the native
host's key script of the same game, and the browser's own action is prevented
for every key the game takes, and only for those."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import game_keys  # noqa: E402
import webpage  # noqa: E402

# What WebDriver presses, and the key script token of the same key (with Num Lock on, and off).
GAME = [
    (Keys.SPACE, "Space"), ("0", "0"), ("A", "A"), ("n", "n"), ("n", "n"),
    (Keys.ENTER, "Enter"), ("y", "y"), ("x", "x"), ("1", "1"),
    (Keys.ARROW_RIGHT, "Right"), (Keys.ARROW_DOWN, "Down"), (Keys.NUMPAD2, ("2", "Down")),
    (Keys.NUMPAD9, ("9", "PgUp")), (Keys.ARROW_LEFT, "Left"), (Keys.F1, "F1"), (Keys.ESCAPE, "Esc"),
    (Keys.F3, "F3"), (Keys.ESCAPE, "Esc"), ("y", "y"), ("x", "x"), ("5", "5"),
]


class TypedKeysReachTheGame(webpage.SiteTest):
    def test_keys_as_on_the_pc(self):
        d = webpage.browser(width=1024, height=768)
        try:
            d.get(self.site.url(seed=4, args="e", trace=1))
            webpage.wait_state(d, "running")
            # Seen after the page's own handler: what Num Lock said and what was prevented.
            d.execute_script("""
                window.seen = [];
                window.addEventListener('keydown', (e) => seen.push(
                  [e.code, e.defaultPrevented, e.getModifierState('NumLock'), dorvex.state]));""")
            time.sleep(1.0)  # the title animation plays until a key comes
            for press, _ in GAME[:-1]:
                ActionChains(d).send_keys(press).perform()
                game_keys.wait_still(d)
            ActionChains(d).send_keys(GAME[-1][0]).perform()  # the quit item
            webpage.wait_state(d, "ended", 20)
            self.assertEqual(d.execute_script("return dorvex.exitCode"), 0)
            seen = d.execute_script("return seen")
            web_keys = game_keys.read_keys(d)
            register = webpage.read_file(d, "dorvex.dat")
        finally:
            d.quit()

        num_lock = {code: on for code, _, on, _ in seen}
        tokens = []
        for press, token in GAME:
            if isinstance(token, tuple):
                token = token[0] if num_lock["Numpad2" if press == Keys.NUMPAD2 else "Numpad9"] else token[1]
            tokens.append(token)
        code, files = webpage.run_native(" ".join(tokens) + "\n", 4, ("e",), {"DORVEX_TRACE": "trace.txt"})
        self.assertEqual(code, 0)
        native = [int(l.split()[2]) for l in files["trace.txt"].decode().splitlines() if l.split()[1] == "ReadKey"]
        self.assertEqual(web_keys, native)
        self.assertEqual(register, files["DORVEX.dat"])
        # Every press the game took was kept from the browser; Shift alone is not the game's.
        for code, prevented, _, _ in seen:
            self.assertEqual(prevented, not code.startswith("Shift"), code)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
