"""What the browser keeps: a new player and the sound setting survive a reload
(the player is known at once and the sound question is not asked again, as
the native host does with those files); a second tab of the site waits
while the first plays, so two never overwrite each other's register, and
never takes the game from a tab being reloaded; where the browser does not
promise to keep its storage, the player is told after the first game how to
keep a copy."""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import game_keys  # noqa: E402
import webpage  # noqa: E402


def type_keys(driver, keys, last_ends=False):
    """Types each key once the screen stands still; the last one may end the run."""
    time.sleep(1.0)  # the title animation plays until a key comes
    for i, k in enumerate(keys):
        ActionChains(driver).send_keys(k).perform()
        if last_ends and i == len(keys) - 1:
            webpage.wait_state(driver, "ended", 20)
        else:
            game_keys.wait_still(driver)


class TheBrowserKeepsTheRegister(webpage.SiteTest):
    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="dorvex-profile-")
        self.driver = webpage.browser(profile=self.profile, width=1024, height=768)

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        self.site.prelude = None

    def test_a_new_player_is_known_after_a_reload(self):
        d = self.driver
        d.get(self.site.url(seed=3, args="e"))
        webpage.wait_state(d, "running")
        type_keys(d, [" ", "0", "A", "n", "n", Keys.ENTER, "y", "x"])  # now in the menu
        first = {name: webpage.read_file(d, name) for name in ("dorvex.dat", "dorvex.cfg")}
        self.assertIn(b"Ann", first["dorvex.dat"])
        self.assertEqual(first["dorvex.cfg"], b"sound=\r\noff\r\n")

        d.get(self.site.url(seed=3, args="e", trace=1))
        webpage.wait_state(d, "running")
        again = " A n n Enter x 5"
        type_keys(d, [" ", "A", "n", "n", Keys.ENTER, "x", "5"], last_ends=True)
        self.assertEqual(d.execute_script("return dorvex.exitCode"), 0)
        code, native = webpage.run_native("Space" + again + "\n", 3, ("e",), {"DORVEX_TRACE": "trace.txt"},
                                          files={"DORVEX.dat": first["dorvex.dat"], "dorvex.cfg": first["dorvex.cfg"]})
        self.assertEqual(code, 0)
        reads = [int(l.split()[2]) for l in native["trace.txt"].decode().splitlines() if l.split()[1] == "ReadKey"]
        self.assertEqual(game_keys.read_keys(d), reads)
        self.assertEqual(webpage.read_file(d, "dorvex.dat"), native["DORVEX.dat"])

    def test_a_register_of_more_than_255_players_loads_whole(self):
        d = self.driver
        d.get(self.site.url(seed=3, args="e"))
        webpage.wait_state(d, "running")
        records = b"".join(bytes([16]) + ("P%d" % i).ljust(16).encode() + bytes([1, 0, 4, 0, 0, 0])
                           for i in range(300))
        for name, data, loads in (("cut.dat", records[:23 * 10 + 5], False), ("many.dat", records + b"cut", True)):
            with self.subTest(name):
                path = os.path.join(self.profile, name)
                with open(path, "wb") as f:
                    f.write(data)
                d.execute_script("document.getElementById('register-file').hidden = false;"
                                 "window.beforeLoad = true")
                d.find_element("id", "register-file").send_keys(path)
                if loads:
                    webpage.wait_for(d, "document.getElementById('load-choice').open", 10)
                    d.find_element("css selector", "#load-choice button[value=replace]").click()  # and start again
                    webpage.wait_for(d, "!window.beforeLoad && window.dorvex && dorvex.state === 'running'", 30)
                    self.assertEqual(webpage.read_file(d, "dorvex.dat"), data)
                else:
                    webpage.wait_for(d, "document.getElementById('status').textContent", 10)
                    self.assertIn("not a player register", d.find_element("id", "status").text)

    def test_a_second_tab_waits_for_the_first(self):
        d = self.driver
        d.get(self.site.url(seed=3))
        webpage.wait_state(d, "running")
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get(self.site.url(seed=3))
        webpage.wait_state(d, "elsewhere", 20)
        self.assertIn("another tab", d.find_element("id", "notice").text)
        time.sleep(1.0)
        self.assertEqual(d.execute_script("return dorvex.state"), "elsewhere")
        second = d.current_window_handle
        d.switch_to.window(first)
        d.close()
        d.switch_to.window(second)
        webpage.bring_to_front(d)  # the browser shows the tab left, as it does when one closes
        webpage.wait_state(d, "running", 20)

    def test_a_waiting_tab_leaves_the_game_to_a_reloaded_one(self):
        d = self.driver
        self.site.prelude = webpage.ERRORS
        d.get(self.site.url(seed=3))
        webpage.wait_state(d, "running")
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get(self.site.url(seed=3))
        webpage.wait_state(d, "elsewhere", 20)
        for button in ("save-register", "load-register"):
            d.execute_script("document.getElementById('status').textContent = ''")
            d.find_element("id", button).click()
            self.assertIn("tab that plays", d.find_element("id", "status").text)
        self.assertEqual(webpage.page_errors(d), [])  # nothing thrown
        second = d.current_window_handle
        d.switch_to.window(first)
        webpage.reload(d)
        webpage.wait_state(d, "running", 20)
        time.sleep(1.0)
        self.assertEqual(d.execute_script("return dorvex.state"), "running")
        d.switch_to.window(second)
        time.sleep(1.0)
        self.assertEqual(d.execute_script("return dorvex.state"), "elsewhere")

    def test_a_notice_after_the_first_game_where_storage_may_go(self):
        # what the page's persist() does, whether the notice comes
        # (WebKitGTK has no navigator.storage at all: a storage of the page's own stands in.)
        storage = "Object.defineProperty(navigator, 'storage', {configurable: true, value: {persist: () => %s}})"
        cases = [("no persist(), as in Safari", "if (window.StorageManager) delete StorageManager.prototype.persist", True),
                 ("persist() refused", storage % "Promise.resolve(false)", True),
                 ("storage kept", storage % "Promise.resolve(true)", False)]
        for name, script, advised in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                d = self.driver
                self.site.prelude = script
                d.get(self.site.url(seed=3, args="e"))
                webpage.wait_state(d, "running")
                type_keys(d, [" ", "0", "A", "n", "n", Keys.ENTER, "y", "x"])  # the name saved, in the menu
                self.assertFalse(d.find_element("id", "notice").is_displayed())
                type_keys(d, ["1", Keys.ESCAPE, "y", "x"])  # a game, left with Esc; its result saved
                time.sleep(0.5)
                notice = d.find_element("id", "notice")
                self.assertEqual(notice.is_displayed(), advised)
                if advised:
                    self.assertIn('"Save players"', notice.text)
                    self.assertIn("home screen", notice.text)
                    type_keys(d, ["1"])  # a key leaves it; a tap closes it
                    self.assertTrue(notice.is_displayed())
                    notice.click()
                    self.assertFalse(notice.is_displayed())
                    type_keys(d, [Keys.ESCAPE, "y", "x"])  # once only
                    time.sleep(0.5)
                    self.assertFalse(notice.is_displayed())

    def test_a_replay_link_stores_nothing(self):
        d = self.driver
        d.get(self.site.url(seed=3, keys="Space 0 B o b Enter y Enter 5", fast=1))
        webpage.wait_state(d, "ended", 60)
        self.assertIsNotNone(webpage.read_file(d, "dorvex.dat"))
        d.get(self.site.url(seed=3))
        webpage.wait_state(d, "running")
        time.sleep(0.5)
        self.assertIsNone(webpage.read_file(d, "dorvex.dat"))
        self.assertIsNone(webpage.read_file(d, "dorvex.cfg"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
