"""The site as an installable offline app: after one visit the game starts
and plays with the web server stopped, and a rebuilt site is fetched in the
background and used from the next start, with the player register kept."""
import json
import os
import shutil
import sys
import tempfile
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import game_keys  # noqa: E402
import png_pixels  # noqa: E402
import webpage  # noqa: E402

# Title, sound question, a new player "Ann" and the start-level notice: the main menu.
TO_MENU = [Keys.ESCAPE, "0", Keys.SHIFT + "a" + Keys.NULL, "n", "n", Keys.ENTER, "y", Keys.ENTER]
TO_MENU_SCRIPT = "Esc 0 A n n Enter y Enter shot:menu.png 5\n"


class StoppableSite(webpage.Site):
    """A copy of the site, served on one port that can be closed and opened again."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="dorvex_offline_")
        shutil.copytree(webpage.SITE, self.folder, dirs_exist_ok=True)
        super().__init__(self.folder)

    def stop(self):
        self.close()

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def reachable(self):
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{self.port}/build-id.txt", timeout=2).read()
            return True
        except OSError:
            return False

    def rebuild(self, new_id):
        """The site as a new build makes it: another build id in every file that names it."""
        with open(os.path.join(self.folder, "build-id.txt")) as f:
            old_id = f.read().strip()
        for root, _, files in os.walk(self.folder):
            for name in files:
                if name.endswith((".html", ".js", ".json", ".webmanifest", ".txt")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text.replace(old_id, new_id))
        with open(os.path.join(self.folder, "page.css"), "a") as f:
            f.write("\n/* rebuilt */\n")


def build_of_site(site):
    with open(os.path.join(site.folder, "files.json")) as f:
        return json.load(f)


def wait_offline_copy(driver, site, timeout=60):
    """Waits until the service worker of the site's build is active with every file cached."""
    listing = build_of_site(site)
    script = """
        const [build, count, done] = arguments;
        navigator.serviceWorker.ready
          .then(async (reg) => {
            const cache = await caches.open('dorvex-' + build);
            return reg.active.state === 'activated' && (await cache.keys()).length === count;
          })
          .then(done, () => done(false));"""
    end = time.monotonic() + timeout
    while not driver.execute_async_script(script, listing["build"], len(listing["files"])):
        if time.monotonic() > end:
            raise TimeoutError("the offline copy was not complete")
        time.sleep(0.2)


def type_keys(driver, keys):
    for key in keys:
        ActionChains(driver).send_keys(key).perform()
        game_keys.wait_still(driver)


def canvas_rgb(driver):
    return png_pixels.rgb_pixels(webpage.data_url_bytes(driver.execute_script("return dorvex.canvasPng()")))


def lit_pixels(driver):
    return driver.execute_script("""
        const c = document.getElementById('screen'), g = c.getContext('2d');
        const d = g.getImageData(0, 0, c.width, c.height).data;
        let lit = 0;
        for (let i = 0; i < d.length; i += 4) lit += (d[i] | d[i + 1] | d[i + 2]) !== 0;
        return lit;""")


class OfflineTest(unittest.TestCase):
    def setUp(self):
        self.site = StoppableSite()
        self.profile = tempfile.mkdtemp(prefix="dorvex_profile_")
        self.driver = webpage.browser(profile=self.profile)

    def tearDown(self):
        self.driver.quit()
        self.site.close()
        self.site.remove()
        shutil.rmtree(self.profile, ignore_errors=True)

    def test_the_site_is_an_installable_app(self):
        d = self.driver
        d.get(self.site.url())
        webpage.wait_state(d, "running")
        # What an installing browser reads, as the page's own code fetches it:
        # the manifest the page links, its name, display and start within its
        # scope, and every icon a PNG of its stated size, with one of 192 and one of 512.
        found = d.execute_async_script(MANIFEST_AND_ICONS)
        self.assertTrue(found["url"].endswith("/manifest.webmanifest"), found["url"])
        manifest, origin = found["manifest"], f"http://127.0.0.1:{self.site.port}/"
        self.assertTrue(manifest["name"] and manifest["short_name"])
        self.assertIn(manifest["display"], ("standalone", "fullscreen"))
        self.assertTrue(found["start"].startswith(found["scope"]) and found["scope"].startswith(origin))
        sizes = set()
        for icon in found["icons"]:
            with self.subTest(icon=icon["src"]):
                self.assertEqual([icon["status"], icon["png"]], [200, True])
                self.assertEqual(f"{icon['width']}x{icon['height']}", icon["sizes"])
                sizes.add(icon["sizes"])
        self.assertLessEqual({"192x192", "512x512"}, sizes)
        if webpage.ENGINE == "chromium":  # and Chromium's own judgement of the same
            manifest = d.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertTrue(manifest["url"].endswith("/manifest.webmanifest"))
            self.assertEqual(manifest["errors"], [])
            self.assertEqual(d.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])

    def test_a_replay_link_keeps_no_offline_copy(self):
        d = self.driver
        d.get(self.site.url(keys="Space 0", seed=1, fast=1))
        webpage.wait_state(d, "ended")
        d.execute_async_script("window.addEventListener('load', () => setTimeout(arguments[0], 500)); "
                               "if (document.readyState === 'complete') setTimeout(arguments[0], 500);")
        kept = d.execute_async_script("""
            const done = arguments[0];
            Promise.all([navigator.serviceWorker.getRegistration(), caches.keys()])
              .then(([reg, names]) => done([Boolean(reg), names]));""")
        self.assertEqual(kept, [False, []])

    def test_after_one_visit_the_game_starts_and_plays_with_no_server(self):
        d = self.driver
        d.get(self.site.url(seed=1, args="e"))
        webpage.wait_state(d, "running")
        wait_offline_copy(d, self.site)
        self.site.stop()
        self.assertFalse(self.site.reachable())

        webpage.reload(d)
        webpage.wait_state(d, "running")
        self.assertTrue(d.execute_script("return navigator.serviceWorker.controller !== null"))
        webpage.wait_for(d, "document.getElementById('screen') && true")
        end = time.monotonic() + 20
        while lit_pixels(d) < 640 * 480 // 2:  # the title picture
            self.assertLess(time.monotonic(), end, "no title")
            time.sleep(0.1)

        type_keys(d, TO_MENU)
        code, files = webpage.run_native(TO_MENU_SCRIPT, 1, args=("e",))
        self.assertEqual(code, 0)
        want = png_pixels.rgb_pixels(files["menu.png"])
        end = time.monotonic() + 10
        while canvas_rgb(d) != want:  # the menu, once its fade-in is over
            self.assertLess(time.monotonic(), end, "the page did not show the main menu")
            time.sleep(0.2)
        self.assertIn(b"Ann", webpage.read_file(d, "dorvex.dat"))

        # The installed app starts at the site's folder, not at index.html.
        d.get(f"http://127.0.0.1:{self.site.port}/")
        webpage.wait_state(d, "running")
        self.assertEqual(d.execute_script("return dorvex.buildId"), build_of_site(self.site)["build"])

    def test_a_new_build_is_fetched_in_the_background_and_used_from_the_next_start(self):
        d = self.driver
        d.get(self.site.url(seed=1, args="e"))
        webpage.wait_state(d, "running")
        old = d.execute_script("return dorvex.buildId")
        wait_offline_copy(d, self.site)
        type_keys(d, TO_MENU)  # a player in the browser's storage
        time.sleep(1)

        new = "0123456789abcdef"
        self.assertNotEqual(old, new)
        self.site.rebuild(new)
        webpage.reload(d)  # the next start still runs the build it has ...
        webpage.wait_state(d, "running")
        self.assertEqual(d.execute_script("return dorvex.buildId"), old)
        d.execute_script("window.sameRun = true")
        wait_new = """
            const done = arguments[0];
            navigator.serviceWorker.getRegistration()
              .then((reg) => done(Boolean(reg && reg.waiting && reg.waiting.state === 'installed')), () => done(false));"""
        end = time.monotonic() + 60
        while not d.execute_async_script(wait_new):  # ... while the new one is fetched
            self.assertLess(time.monotonic(), end, "the new build was not fetched")
            time.sleep(0.2)
        time.sleep(1)
        self.assertTrue(d.execute_script("return window.sameRun === true && dorvex.state === 'running'"),
                        "the running game was reloaded")
        self.assertEqual(d.execute_script("return dorvex.buildId"), old)

        webpage.reload(d)  # and the start after that runs the new build, offline too
        webpage.wait_state(d, "running")
        # Every file of this start comes from the new build: the page and its script.
        self.assertEqual(d.execute_script(PAGE_BUILDS), [new, new])
        # The new build's worker takes over once the old one has answered this
        # start's requests, and drops the old build's files.
        webpage.wait_for(d, "navigator.serviceWorker.controller && "
                            "navigator.serviceWorker.controller.scriptURL.endsWith('sw.js') && "
                            "(window.cacheNames = null, caches.keys().then((k) => window.cacheNames = k), true)", 5)
        end = time.monotonic() + 10
        while d.execute_script("return window.cacheNames") != ["dorvex-" + new]:
            self.assertLess(time.monotonic(), end, d.execute_script("return window.cacheNames"))
            d.execute_script("caches.keys().then((k) => window.cacheNames = k)")
            time.sleep(0.2)
        self.assertIn(b"Ann", webpage.read_file(d, "dorvex.dat"))
        self.site.stop()
        webpage.reload(d)
        webpage.wait_state(d, "running")
        self.assertEqual(d.execute_script("return dorvex.buildId"), new)

    def test_a_new_build_waits_while_another_tab_of_the_old_one_is_open(self):
        d = self.driver
        d.get(self.site.url(seed=1, args="e"))
        webpage.wait_state(d, "running")
        old = d.execute_script("return dorvex.buildId")
        wait_offline_copy(d, self.site)
        d.execute_script("window.sameRun = true")
        playing = d.current_window_handle
        new = "fedcba9876543210"
        self.site.rebuild(new)

        d.switch_to.new_window("tab")  # a second tab fetches the new build ...
        d.get(self.site.url(seed=1, args="e"))
        webpage.wait_for(d, "window.dorvex && dorvex.state !== 'loading'")
        end = time.monotonic() + 60
        while not d.execute_async_script(WAITING_INSTALLED):
            self.assertLess(time.monotonic(), end, "the new build was not fetched")
            time.sleep(0.2)
        webpage.reload(d)  # ... but starts on the old one while the first tab plays it
        webpage.wait_for(d, "window.dorvex && dorvex.state !== 'loading'")
        self.assertEqual(d.execute_script(PAGE_BUILDS), [old, old])

        d.switch_to.window(playing)
        self.assertTrue(d.execute_script("return window.sameRun === true && dorvex.state === 'running'"))
        self.assertIn("dorvex-" + old, d.execute_async_script("caches.keys().then(arguments[0])"))
        d.close()
        d.switch_to.window(d.window_handles[0])
        webpage.reload(d)  # the old build's last page is gone: the new one starts
        webpage.wait_state(d, "running")
        self.assertEqual(d.execute_script("return dorvex.buildId"), new)


# The manifest the page links and each of its icons as fetched: status, PNG
# signature and the size in its header.
MANIFEST_AND_ICONS = """
    const done = arguments[0];
    (async () => {
      const url = new URL(document.querySelector('link[rel=manifest]').href, location.href).href;
      const manifest = await (await fetch(url)).json();
      const icons = [];
      for (const icon of manifest.icons) {
        const r = await fetch(new URL(icon.src, url)), b = new DataView(await r.arrayBuffer());
        icons.push({src: icon.src, sizes: icon.sizes, status: r.status,
                    png: b.byteLength > 24 && b.getUint32(0) === 0x89504e47 && b.getUint32(12) === 0x49484452,
                    width: b.getUint32(16), height: b.getUint32(20)});
      }
      return {url, manifest, icons, start: new URL(manifest.start_url, url).href,
              scope: new URL(manifest.scope || '.', url).href};
    })().then(done, (e) => done({error: String(e)}));"""

# The build the page's script and the page itself were served from.
PAGE_BUILDS = "return [dorvex.buildId, document.querySelector('meta[name=dorvex-build]').content]"

WAITING_INSTALLED = """
    const done = arguments[0];
    navigator.serviceWorker.getRegistration()
      .then((reg) => done(Boolean(reg && reg.waiting && reg.waiting.state === 'installed')), () => done(false));"""


if __name__ == "__main__":
    unittest.main()
