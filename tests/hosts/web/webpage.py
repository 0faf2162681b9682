"""Driving the DORVEX page in a browser for the browser tests.

Site(folder) serves a built site on 127.0.0.1; browser() starts headless
Chromium through WebDriver (or Firefox over Marionette, or WebKitGTK through
its WebDriver, as DORVEX_BROWSER says); the helpers below read the page's
window.dorvex. Run with /usr/bin/python3 (Debian's python3-selenium,
chromium-driver, firefox-esr and webkit2gtk-driver).
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "hosts", "web"))
import serve  # noqa: E402

SITE = os.environ.get("DORVEX_SITE", "build-web/site")
NATIVE = os.environ.get("DORVEX_NATIVE", "build")


class Site:
    """A site folder served on a free port of 127.0.0.1 while the object lives,
    by the server ./setup.sh web uses (gzip, validators from the contents)."""

    def __init__(self, folder=SITE):
        self.server = serve.serve(folder, quiet=True)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, **options):
        query = urllib.parse.urlencode({k: v for k, v in options.items() if v is not None})
        return f"http://127.0.0.1:{self.port}/index.html" + (f"?{query}" if query else "")

    def close(self):
        self.server.shutdown()
        self.server.server_close()


ENGINE = os.environ.get("DORVEX_BROWSER", "chromium")  # chromium, firefox or webkit


def browser(profile=None, width=1400, height=1100, engine=None):
    """A browser with a fresh (or the given) profile directory: headless
    Chromium, unless engine (or DORVEX_BROWSER) names Firefox or WebKitGTK."""
    engine = engine or ENGINE
    if engine == "firefox":
        import marionette
        return marionette.Firefox(width, height, profile)
    if engine == "webkit":
        return WebKit(width, height)
    if engine != "chromium":
        raise ValueError(f"no browser engine {engine!r}")
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--autoplay-policy=no-user-gesture-required", f"--window-size={width},{height}",
                 "--no-first-run", "--disable-background-networking"):
        opts.add_argument(flag)
    if profile:
        opts.add_argument(f"--user-data-dir={profile}")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


class Xvfb:
    """A virtual X display of its own (the first free number) while the object lives."""

    def __init__(self, width, height):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                         "-nolisten", "tcp"], pass_fds=[write],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = os.read(read, 64).decode().strip()
        os.close(read)
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()


class WebKit(webdriver.WebKitGTK):
    """WebKitGTK's MiniBrowser through WebKitWebDriver, on an Xvfb display of its own."""

    def __init__(self, width, height):
        from selenium.webdriver.webkitgtk.options import Options
        self.screen = Xvfb(width, height)
        opts = Options()
        opts.binary_location = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
        opts.add_argument("--automation")
        opts.add_argument(f"--geometry={width}x{height}")
        old = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.screen.display  # the driver starts the browser with our environment
        try:
            super().__init__(executable_path="/usr/bin/WebKitWebDriver", options=opts)
        except Exception:
            self.screen.close()
            raise
        finally:
            if old is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = old

    def quit(self):
        try:
            super().quit()
        finally:
            self.screen.close()


def click(driver, css):
    """A real click on the element (what starts the page's sound)."""
    if hasattr(driver, "click"):
        driver.click(css)
        return
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    ActionChains(driver).click(driver.find_element(By.CSS_SELECTOR, css)).perform()


def wait_for(driver, script, timeout=60, poll=0.05):
    """Polls a JavaScript expression until it is truthy; returns its value."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script("return " + script)
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"{script} still false after {timeout} s (state "
                               f"{driver.execute_script('return window.dorvex && dorvex.state')})")
        time.sleep(poll)


def wait_state(driver, state, timeout=60):
    wait_for(driver, f"window.dorvex && dorvex.state === {state!r}", timeout)


def read_file(driver, name):
    """Bytes of a file in the program's directory (None when it is not there)."""
    data = driver.execute_script(
        "const b = dorvex.readFile(arguments[0]); if (!b) return null;"
        "let s = ''; for (let i = 0; i < b.length; i += 8192)"
        " s += String.fromCharCode.apply(null, b.subarray(i, i + 8192)); return btoa(s);", name)
    return None if data is None else base64.b64decode(data)


def data_url_bytes(url):
    return base64.b64decode(url.split(",", 1)[1])


def canvas_shots(driver):
    """The canvas at every key-script shot, as PNG bytes by file name."""
    return {k: data_url_bytes(v) for k, v in driver.execute_script("return dorvex.shots").items()}


def run_native(script, seed, args=(), env=None, files=None):
    """The native headless host on the same key script in a fresh directory
    (holding `files`, {name: bytes}, first): (exit code, {file name: bytes} of
    every file it left there)."""
    work = tempfile.mkdtemp(prefix="dorvex-native-")
    try:
        for name, data in (files or {}).items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        with open(os.path.join(work, "keys.txt"), "w") as f:
            f.write(script)
        e = dict(os.environ, DORVEX_HEADLESS="1", DORVEX_SEED=str(seed), DORVEX_KEYS="keys.txt")
        e.update(env or {})
        run = subprocess.run([os.path.abspath(os.path.join(NATIVE, "dorvex")), *args], cwd=work, env=e,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        files = {}
        for name in os.listdir(work):
            if name != "keys.txt":
                with open(os.path.join(work, name), "rb") as f:
                    files[name] = f.read()
        return run.returncode, files
    finally:
        shutil.rmtree(work)


def canvas_png(driver):
    """The canvas as it is now, as PNG bytes."""
    return data_url_bytes(driver.execute_script("return dorvex.canvasPng()"))


class SiteTest(unittest.TestCase):
    """Test cases that share one served site (self.site) for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.site = Site()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
