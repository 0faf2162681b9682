"""The touch keypad on its own page: each button sends the keystroke of its
key once per tap with a visible press, a held button repeats, the text field
turns what the on-screen keyboard types into keystrokes."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import touch_input  # noqa: E402
import webpage  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_SITE = os.path.join(HERE, "..", "..", "..", "hosts", "web", "site")


def start_browser():
    return webpage.browser(width=1024, height=768, touch=True)


class Fixture:
    """The keypad's files beside the fixture page, served on 127.0.0.1."""

    def __init__(self):
        site = os.environ.get("DORVEX_SITE") or SOURCE_SITE
        self.dir = tempfile.mkdtemp(prefix="dorvex_keypad_")
        for name in ("keypad.js", "keypad.css"):
            shutil.copy(os.path.join(site, name), self.dir)
        shutil.copy(os.path.join(HERE, "keypad_fixture.html"), self.dir)
        self.site = webpage.Site(self.dir)
        self.url = f"http://127.0.0.1:{self.site.port}/keypad_fixture.html"

    def close(self):
        self.site.close()
        shutil.rmtree(self.dir, ignore_errors=True)


EXPECTED = {  # label -> (code, key, modifiers)
    "↖": ("Home", "Home", {}), "↑": ("ArrowUp", "ArrowUp", {}), "↗": ("PageUp", "PageUp", {}),
    "←": ("ArrowLeft", "ArrowLeft", {}), "→": ("ArrowRight", "ArrowRight", {}),
    "↙": ("End", "End", {}), "↓": ("ArrowDown", "ArrowDown", {}), "↘": ("PageDown", "PageDown", {}),
    **{str(d): (f"Digit{d}", str(d), {}) for d in range(6)},
    "Esc": ("Escape", "Escape", {}), "y": ("KeyY", "y", {}), "n": ("KeyN", "n", {}),
    "Enter": ("Enter", "Enter", {}), "⌫": ("Backspace", "Backspace", {}),
    "help": ("F1", "F1", {}), "sound": ("F2", "F2", {}), "colours": ("F3", "F3", {}),
    "players": ("KeyL", "l", {"ctrl": True}),
}


class FixturePage(unittest.TestCase):
    """The keypad on the fixture page in a touch browser, the page loaded anew for each test."""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture()
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.fixture.close()

    def setUp(self):
        self.driver.get(self.fixture.url)
        webpage.show_keypad(self.driver)

    def sent(self, name="sent"):
        return [tuple(k) for k in self.driver.execute_script(f"return window.{name}.splice(0);")]


class KeypadTest(FixturePage):
    def pad_button(self, label):
        for b in self.driver.find_elements(By.CSS_SELECTOR, "#pad-slot .keypad-key"):
            if b.text == label:
                return b
        self.fail(f"no button {label!r}")

    def test_every_button_sends_its_key_once_per_tap(self):
        labels = [b.text for b in self.driver.find_elements(By.CSS_SELECTOR, "#pad-slot .keypad-key")]
        self.assertEqual(sorted(labels), sorted(list(EXPECTED) + ["abc"]))
        for label, want in EXPECTED.items():
            with self.subTest(label=label):
                touch_input.tap(self.driver, self.pad_button(label))
                self.assertEqual(self.sent(), [want])
        self.assertEqual(self.driver.execute_script("return window.pageKeys.length"), 0)

    def test_the_middle_of_the_direction_pad_is_no_key(self):
        dirs = self.driver.find_elements(By.CSS_SELECTOR, "#pad-slot .keypad-dirs > *")
        self.assertEqual([d.text for d in dirs], ["↖", "↑", "↗", "←", "", "→", "↙", "↓", "↘"])
        self.assertEqual(dirs[4].tag_name, "div")
        touch_input.tap(self.driver, dirs[4])
        self.assertEqual(self.sent(), [])

    def test_a_press_is_visible_while_the_finger_is_down(self):
        button = self.pad_button("↑")
        touch_input.touch_down(self.driver, button)
        self.assertIn("down", button.get_attribute("class"))
        touch_input.touch_up(self.driver)
        self.assertNotIn("down", button.get_attribute("class"))
        self.assertEqual(self.sent(), [("ArrowUp", "ArrowUp", {})])

    def test_a_held_button_repeats_after_half_a_second_ten_times_a_second(self):
        # The stepped pad runs on the page's hand-driven clock.
        button = [b for b in self.driver.find_elements(By.CSS_SELECTOR, "#stepped .keypad-dir") if b.text == "↓"][0]
        self.driver.execute_script("arguments[0].scrollIntoView()", button)
        touch_input.touch_down(self.driver, button)
        counts = []
        for step in (499, 1, 99, 1, 300):
            self.driver.execute_script(f"window.clock.advance({step})")
            counts.append(len(self.driver.execute_script("return window.steppedSent")))
        touch_input.touch_up(self.driver)
        self.driver.execute_script("window.clock.advance(1000)")
        # At 0, 500, 600, 700, 800, 900 ms; nothing after the finger is lifted.
        self.assertEqual(counts, [1, 2, 2, 3, 6])
        self.assertEqual(self.sent("steppedSent"), [("ArrowDown", "ArrowDown", {})] * 6)

    def test_a_finger_sliding_off_a_held_button_stops_its_repeat(self):
        button = [b for b in self.driver.find_elements(By.CSS_SELECTOR, "#stepped .keypad-dir") if b.text == "↓"][0]
        self.driver.execute_script("arguments[0].scrollIntoView()", button)
        centre = touch_input.centre_of(self.driver, button)
        touch_input.touch_down(self.driver, centre)
        self.driver.execute_script("window.clock.advance(600)")  # repeating: at 0, 500 and 600 ms
        # Still on the button a move changes nothing; 300 px off it, the key is let go.
        touch_input.touch_move(self.driver, dict(centre, x=centre["x"] + 2))
        self.driver.execute_script("window.clock.advance(100)")
        touch_input.touch_move(self.driver, dict(centre, x=centre["x"] + 300))
        shown = button.get_attribute("class")
        self.driver.execute_script("window.clock.advance(2000)")
        touch_input.touch_up(self.driver)
        self.assertNotIn("down", shown)
        self.assertEqual(self.sent("steppedSent"), [("ArrowDown", "ArrowDown", {})] * 4)

    def test_a_second_finger_on_another_button_sends_its_own_key(self):
        if not webpage.can_touch():
            self.skipTest(webpage.CANNOT_TOUCH)  # a mouse is one finger
        up, enter = self.pad_button("↑"), self.pad_button("Enter")
        touch_input.touch_down(self.driver, up, finger=1)
        touch_input.touch_down(self.driver, enter, finger=2)
        touch_input.touch_up(self.driver, finger=2)
        touch_input.touch_up(self.driver, finger=1)
        self.assertEqual(self.sent(), [("ArrowUp", "ArrowUp", {}), ("Enter", "Enter", {})])


class TextFieldTest(FixturePage):
    def setUp(self):
        super().setUp()
        self.field = self.driver.find_element(By.ID, "keypad-text")
        abc = [b for b in self.driver.find_elements(By.CSS_SELECTOR, "#pad-slot .keypad-key") if b.text == "abc"][0]
        touch_input.tap(self.driver, abc)

    def test_the_keyboard_button_brings_up_a_focused_field_without_corrections(self):
        self.assertTrue(self.field.is_displayed())
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "keypad-text")
        for attribute, value in (("autocorrect", "off"), ("autocapitalize", "off"), ("autocomplete", "off"),
                                 ("spellcheck", "false")):
            # As the page set it (WebKitGTK's driver answers "none" for autocapitalize="off", its meaning)
            self.assertEqual(self.driver.execute_script(
                "return arguments[0].getAttribute(arguments[1])", self.field, attribute), value)
        self.assertEqual(self.sent(), [])

    def test_text_from_the_on_screen_keyboard_becomes_keystrokes(self):
        webpage.insert_text(self.driver, "Ab")  # as an on-screen keyboard inserts, without key events
        webpage.insert_text(self.driver, " 9'-")
        self.driver.execute_script("""
            const f = document.getElementById('keypad-text');
            for (const inputType of ['deleteContentBackward', 'insertLineBreak', 'deleteContentForward'])
              f.dispatchEvent(new InputEvent('beforeinput', {inputType, cancelable: true, bubbles: true}));""")
        self.assertEqual(self.sent(), [
            ("KeyA", "A", {"shift": True}), ("KeyB", "b", {}), ("Space", " ", {"shift": False}),
            ("Digit9", "9", {}), ("Quote", "'", {"shift": False}), ("Minus", "-", {"shift": False}),
            ("Backspace", "Backspace", {}), ("Enter", "Enter", {})])
        self.assertEqual(self.field.get_attribute("value"), "")

    def test_a_composition_is_sent_as_it_changes(self):
        # The keyboard's suggestion replaces the last letter; the composition is committed.
        webpage.insert_text(self.driver, "And", composing=("An", "Ann", "And"))
        self.assertEqual(self.sent(), [
            ("KeyA", "A", {"shift": True}), ("KeyN", "n", {}), ("KeyN", "n", {}),
            ("Backspace", "Backspace", {}), ("KeyD", "d", {})])
        self.assertEqual(self.field.get_attribute("value"), "")
        webpage.insert_text(self.driver, "e")
        self.assertEqual(self.sent(), [("KeyE", "e", {})])

    def test_a_hardware_keyboard_in_the_field_counts_each_key_once(self):
        self.field.send_keys("Zo" + Keys.BACKSPACE + Keys.ENTER + Keys.ESCAPE + Keys.ARROW_UP + Keys.F1)
        self.field.send_keys(Keys.CONTROL + "l")
        self.assertEqual(self.sent(), [
            ("KeyZ", "Z", {"shift": True}), ("KeyO", "o", {}), ("Backspace", "Backspace", {}), ("Enter", "Enter", {}),
            *[(code, code, {"shift": False, "ctrl": False, "alt": False, "numLock": False})
              for code in ("Escape", "ArrowUp", "F1")],
            ("KeyL", "l", {"shift": False, "ctrl": True, "alt": False, "numLock": False})])
        self.assertEqual(self.driver.execute_script("return window.pageKeys"), [])
        self.assertEqual(self.field.get_attribute("value"), "")

    def test_pad_buttons_keep_the_on_screen_keyboard_up(self):
        enter = [b for b in self.driver.find_elements(By.CSS_SELECTOR, "#pad-slot .keypad-key") if b.text == "Enter"][0]
        touch_input.tap(self.driver, enter)
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "keypad-text")
        self.assertEqual(self.sent(), [("Enter", "Enter", {})])


if __name__ == "__main__":
    unittest.main()
