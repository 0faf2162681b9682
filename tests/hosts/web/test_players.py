"""A class's players in the browser: "Load players" replaces this browser's
players or adds a file's to them, merged exactly as dorvex-players merges; and
players.html shows any player files as one sortable table with the same CSV
as dorvex-players csv."""
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import game_keys  # noqa: E402
import webpage  # noqa: E402

TOOL = os.path.abspath(os.path.join(webpage.NATIVE, "dorvex-players"))


def record(name, games, level, hiscore):
    return bytes([16]) + name.encode().ljust(16) + struct.pack("<hhh", games, level, hiscore)


def tool(*args, cwd):
    """dorvex-players in cwd: (exit code, standard output)."""
    run = subprocess.run([TOOL, *args], cwd=cwd, capture_output=True, timeout=60)
    return run.returncode, run.stdout


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dorvex-players-web-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def file(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def merged_by_tool(self, *datas):
        names = [os.path.basename(self.file(f"in{i}.dat", d)) for i, d in enumerate(datas)]
        code, _ = tool("merge", *names, "-o", "out.dat", cwd=self.dir)
        self.assertEqual(code, 0)
        with open(os.path.join(self.dir, "out.dat"), "rb") as f:
            return f.read()


# Another machine's players: Ann again (more games, a higher level), ANN and bob new.
OTHER = record("Ann", 3, 6, 10) + record("bob", 1, 4, 2) + record("ANN", 2, 5, 1)


class LoadPlayers(webpage.SiteTest, Files):
    def setUp(self):
        Files.setUp(self)
        self.profile = tempfile.mkdtemp(prefix="dorvex-profile-")
        self.driver = webpage.browser(profile=self.profile, width=1024, height=768)
        d = self.driver
        d.get(self.site.url(seed=3, args="e"))
        webpage.wait_state(d, "running")
        time.sleep(1.0)  # the title plays until a key comes
        for k in [" ", "0", "Z", "o", "e", Keys.ENTER, "y", "x", "1", Keys.ESCAPE, "y", "x"]:  # Zoe, one game
            ActionChains(d).send_keys(k).perform()
            game_keys.wait_still(d)
        self.before = webpage.read_file(d, "dorvex.dat")
        self.assertEqual(self.before, record("Zoe", 1, 4, 0))

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        Files.tearDown(self)

    def load(self, data, choice):
        d = self.driver
        d.execute_script("window.beforeLoad = true")  # gone once the page starts again
        picker = d.find_element(By.ID, "register-file")
        d.execute_script("arguments[0].hidden = false", picker)
        picker.send_keys(self.file("tablet.dat", data))
        webpage.wait_for(d, "document.getElementById('load-choice').open", 10)
        self.assertIn("replace or add to these players?", d.find_element(By.ID, "load-choice").text)
        self.assertIn("tablet.dat", d.find_element(By.ID, "load-choice").text)
        d.find_element(By.CSS_SELECTOR, f"#load-choice button[value={choice}]").click()

    def started_again(self):
        webpage.wait_for(self.driver, "!window.beforeLoad && window.dorvex && dorvex.state === 'running'", 30)

    def test_adding_merges_as_dorvex_players_does(self):
        d = self.driver
        self.load(OTHER, "add")
        self.started_again()
        expected = self.merged_by_tool(self.before, OTHER)
        self.assertEqual(expected, record("Ann", 3, 6, 10) + record("ANN", 2, 5, 1) + record("bob", 1, 4, 2)
                         + record("Zoe", 1, 4, 0))
        self.assertEqual(webpage.read_file(d, "dorvex.dat"), expected)
        # Adding the same file again counts its games a second time, as a merge of the two files does.
        self.load(OTHER, "add")
        self.started_again()
        self.assertEqual(webpage.read_file(d, "dorvex.dat"), self.merged_by_tool(expected, OTHER))

    def test_replacing_keeps_only_the_files_players_and_cancel_keeps_all(self):
        d = self.driver
        self.load(OTHER, "cancel")
        time.sleep(1.0)
        self.assertEqual(d.execute_script("return dorvex.state"), "running")
        self.assertEqual(webpage.read_file(d, "dorvex.dat"), self.before)
        self.load(OTHER, "replace")
        self.started_again()
        self.assertEqual(webpage.read_file(d, "dorvex.dat"), OTHER)


class PlayersPage(webpage.SiteTest, Files):
    def setUp(self):
        Files.setUp(self)
        self.driver = webpage.browser(width=1024, height=768)

    def tearDown(self):
        self.driver.quit()
        Files.tearDown(self)

    def rows(self):
        return [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
                for tr in self.driver.find_elements(By.CSS_SELECTOR, "#table tbody tr")]

    def test_the_files_of_a_class_as_one_sortable_table_and_its_csv(self):
        d = self.driver
        d.get(self.site.url().replace("index.html", "players.html"))
        one = record("Zoe", 5, 9, 20) + record("Ann", 2, 6, 4) + record("-x Jo", 1, 4, 0)
        two = record("Ann", 4, 6, 7) + record("Al", 1, 5, 3)
        paths = [self.file("tablet1.dat", one), self.file("tablet2.dat", two),
                 self.file("torn.dat", record("Bea", 1, 4, 0) + b"xx")]
        d.find_element(By.ID, "files").send_keys("\n".join(paths))
        webpage.wait_for(d, "!document.getElementById('table').hidden", 10)
        self.assertIn("torn.dat is not a player file: the file ends inside record 2",
                      d.find_element(By.ID, "problems").text)
        self.assertIn("4 players from 2 files, 13 games.", d.find_element(By.ID, "summary").text)
        self.assertEqual(self.rows(), [["-x Jo", "1", "0", "1"], ["Al", "2", "3", "1"], ["Ann", "3", "7", "6"],
                                       ["Zoe", "6", "20", "5"]])
        d.find_element(By.CSS_SELECTOR, "th[data-key=games]").click()
        self.assertEqual([r[0] for r in self.rows()], ["Ann", "Zoe", "-x Jo", "Al"])
        d.find_element(By.CSS_SELECTOR, "th[data-key=games]").click()
        self.assertEqual([r[0] for r in self.rows()], ["-x Jo", "Al", "Zoe", "Ann"])
        d.find_element(By.CSS_SELECTOR, "th[data-key=name]").click()
        self.assertEqual([r[0] for r in self.rows()], ["-x Jo", "Al", "Ann", "Zoe"])

        def download(link):
            return base64.b64decode(d.execute_async_script(
                "const done = arguments[1]; fetch(document.getElementById(arguments[0]).href)"
                ".then((r) => r.arrayBuffer()).then((b) => { let s = ''; for (const c of new Uint8Array(b))"
                " s += String.fromCharCode(c); done(btoa(s)); });", link))
        merged = self.merged_by_tool(one, two)
        self.assertEqual(download("merged"), merged)
        code, csv = tool("csv", "out.dat", cwd=self.dir)
        self.assertEqual(code, 0)
        self.assertEqual(download("csv"), csv)
        self.assertIn(b"\"'-x Jo\",1,0,1\r\n", csv)
        if os.environ.get("DORVEX_SHOT"):
            with open(os.environ["DORVEX_SHOT"], "wb") as f:
                f.write(d.get_screenshot_as_png())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
