"""Driving the DORVEX page in a browser for the browser tests.

Site(folder) serves a built site on 127.0.0.1; browser() starts headless
Chromium through WebDriver (or Firefox over Marionette, or WebKitGTK through
its WebDriver, as DORVEX_BROWSER says); the helpers below read the page's
window.dorvex. Run with /usr/bin/python3 (Debian's python3-selenium,
chromium-driver, firefox-esr and webkit2gtk-driver).
"""
import base64
import hashlib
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
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "hosts", "web"))
import serve  # noqa: E402

SITE = os.environ.get("DORVEX_SITE", "build-web/site")
NATIVE = os.environ.get("DORVEX_NATIVE", "build")


class PreludeFiles(serve.FileCache):
    """The site's files, with a script of the test's (`prelude`) run first in
    every page: what a page finds before its own scripts run."""

    prelude = None

    def get(self, path):
        entry = super().get(path)
        if not self.prelude or not path.endswith(".html"):
            return entry
        script = b"<script>" + self.prelude.encode() + b"</script>"
        data = entry["data"].replace(b"<head>", b"<head>\n" + script, 1)
        return dict(entry, data=data, gzip=None, etag=hashlib.sha256(data).hexdigest()[:20])


class Site:
    """A site folder served on a free port of 127.0.0.1 while the object lives,
    by the server ./setup.sh web uses (gzip, validators from the contents).
    Set `prelude` to a script every page runs before its own."""

    def __init__(self, folder=SITE):
        self.files = PreludeFiles()
        self.server = serve.serve(folder, quiet=True)
        self.server.RequestHandlerClass.func.files = self.files
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @property
    def prelude(self):
        return self.files.prelude

    @prelude.setter
    def prelude(self, script):
        self.files.prelude = script

    def url(self, **options):
        query = urllib.parse.urlencode({k: v for k, v in options.items() if v is not None})
        return f"http://127.0.0.1:{self.port}/index.html" + (f"?{query}" if query else "")

    def close(self):
        self.server.shutdown()
        self.server.server_close()


ENGINE = os.environ.get("DORVEX_BROWSER", "chromium")  # chromium, firefox or webkit


def browser(profile=None, width=1400, height=1100, engine=None, touch=False):
    """A browser with a fresh (or the given) profile directory: headless
    Chromium, unless engine (or DORVEX_BROWSER) names Firefox or WebKitGTK.
    touch=True makes it a touch screen, where the engine can be one (see
    can_touch)."""
    engine = engine or ENGINE
    if engine == "firefox":
        import marionette
        return marionette.Firefox(width, height, profile, touch=touch)
    if engine == "webkit":
        if touch:
            skip_step(CANNOT_TOUCH, "the page is not told it is on a touch screen")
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
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
    if touch:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    return driver


# ---- What not every engine's driver can do, and the one way to say so.

CANNOT_TOUCH = ("WebKitGTK's WebDriver has no touch screen to emulate: navigator.maxTouchPoints stays 0, "
                "there is no coarse pointer, and a \"touch\" pointer action arrives as a mouse (pointerType \"mouse\")")
CANNOT_SIZE = ("WebKitGTK's WebDriver sizes only the window: its pixel ratio is the display's (1), and the "
               "window is at least {least} CSS px wide")
WEBKIT_LEAST_WIDTH = 450  # MiniBrowser's toolbar keeps the window this wide (447 px measured)


_said = set()


def skip_step(why, what):
    """Says, in the test's output, which step this engine leaves out and why
    (once for each step and reason)."""
    if (why, what) not in _said:
        _said.add((why, what))
        print(f"\n  [{ENGINE}] not done: {what}: {why}", file=sys.stderr)


def can_touch():
    return ENGINE != "webkit"


def show_keypad(driver):
    """Where the engine cannot be a touch screen, the keypad is asked for as on
    any other screen: with the bar's "keypad" button (the choice is kept)."""
    if not can_touch() and driver.execute_script("return document.getElementById('pad-slot').hidden"):
        skip_step(CANNOT_TOUCH, "the keypad shown because the page sees a touch screen")
        driver.execute_script("document.getElementById('keypad-toggle').click()")
        wait_for(driver, "!document.getElementById('pad-slot').hidden", 5)


def viewport_reason(width, height, ratio):
    """None where this engine can show the page at that size and pixel ratio, else why not."""
    if ENGINE == "webkit" and (ratio != 1 or width < WEBKIT_LEAST_WIDTH):
        return CANNOT_SIZE.format(least=WEBKIT_LEAST_WIDTH)
    return None


def set_viewport(driver, width, height, ratio=1, mobile=False):
    """The page's viewport made width x height CSS pixels at a device pixel
    ratio, as a tablet or phone shows it; waits until the page has laid itself
    out at that size."""
    if ENGINE == "chromium":
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
    elif ENGINE == "firefox":
        rect = driver.get_window_rect()
        if rect["width"] < width + 50 or rect["height"] < height + 150:
            driver.set_window_rect(width=max(rect["width"], width + 50), height=max(rect["height"], height + 150))
        driver.chrome_script("""
            const [width, height, ratio] = arguments, browser = gBrowser.selectedBrowser;
            for (const [name, value] of [['width', width], ['min-width', width], ['max-width', width],
                                         ['height', height], ['min-height', height], ['max-height', height]])
              browser.style.setProperty(name, value + 'px');
            browser.browsingContext.overrideDPPX = ratio;""", width, height, ratio)
    else:
        reason = viewport_reason(width, height, ratio)
        if reason:
            raise ValueError(reason)
        for _ in range(3):  # the window's frame and toolbar are what the window has beyond the viewport
            inner = driver.execute_script("return [innerWidth, innerHeight]")
            rect = driver.get_window_rect()
            driver.set_window_rect(width=rect["width"] + width - inner[0], height=rect["height"] + height - inner[1])
            if driver.execute_script("return [innerWidth, innerHeight]") == [width, height]:
                break
    wait_for(driver, f"innerWidth === {width} && innerHeight === {height} && devicePixelRatio === {ratio}", 5)
    # The resize observers have run once two frames have been drawn.
    driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")


def clear_viewport(driver):
    """The viewport back to the window's own."""
    if ENGINE == "chromium":
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    elif ENGINE == "firefox":
        driver.chrome_script("""
            const browser = gBrowser.selectedBrowser;
            for (const name of ['width', 'min-width', 'max-width', 'height', 'min-height', 'max-height'])
              browser.style.removeProperty(name);
            browser.browsingContext.overrideDPPX = 0;""")


def reload(driver):
    """The page reloaded as the player's reload button does. (Firefox's
    WebDriver reload goes past the service worker to the network; the page's
    own location.reload() does not.)"""
    if ENGINE != "firefox":
        driver.refresh()
        return
    driver.execute_script("window.beforeReload = true; location.reload()")
    wait_for(driver, "!window.beforeReload && document.readyState === 'complete'", 60)


def bring_to_front(driver):
    """Shows the driver's tab and gives it the focus, as the browser does with
    the tab left when one closes."""
    if ENGINE == "chromium":
        driver.execute_cdp_cmd("Page.bringToFront", {})
    else:  # their drivers show and focus the tab they switch to
        driver.switch_to.window(driver.current_window_handle)


# ---- Text as an on-screen keyboard gives it to the focused field: no key events.

CANNOT_TYPE = ("WebKitGTK's WebDriver has no text input but keys: the input events an on-screen keyboard "
               "causes are dispatched from a script")
FIREFOX_TEXT = """
    const [texts, commit] = arguments;
    const tip = Cc['@mozilla.org/text-input-processor;1'].createInstance(Ci.nsITextInputProcessor);
    if (!tip.beginInputTransactionForTests(window)) throw new Error('no text input transaction');
    for (const text of texts) {
      tip.setPendingCompositionString(text);
      tip.appendClauseToPendingComposition(text.length, tip.ATTR_RAW_CLAUSE);
      tip.flushPendingComposition();
    }
    tip.commitCompositionWith(commit);"""
TEXT_COMMITTED = """
    window.textCommitted = false;
    document.activeElement.addEventListener('compositionend', () => { window.textCommitted = true; }, {once: true});"""
SCRIPTED_TEXT = """
    const [texts, commit] = arguments, field = document.activeElement;
    const input = (type, inputType, data, isComposing) => field.dispatchEvent(
      new InputEvent(type, {inputType, data, isComposing, cancelable: type === 'beforeinput', bubbles: true}));
    if (!texts.length) {
      input('beforeinput', 'insertText', commit, false);
      return;
    }
    const before = field.value;
    field.dispatchEvent(new CompositionEvent('compositionstart', {data: '', bubbles: true}));
    for (const text of [...texts, commit]) {
      input('beforeinput', 'insertCompositionText', text, true);
      field.value = before + text;
      input('input', 'insertCompositionText', text, true);
    }
    field.dispatchEvent(new CompositionEvent('compositionend', {data: commit, bubbles: true}));"""


def insert_text(driver, text, composing=()):
    """Text put into the focused field as an on-screen keyboard does: at once,
    or (composing) as a composition that shows each of `composing` in turn and
    then is committed as `text`. Chromium inserts it by its input method's
    calls; Firefox by its text input processor (a composition even for text at
    once, as many on-screen keyboards do); WebKitGTK by the events dispatched
    from a script."""
    if ENGINE == "chromium":
        for t in composing:
            driver.execute_cdp_cmd("Input.imeSetComposition", {"text": t, "selectionStart": len(t), "selectionEnd": len(t)})
        driver.execute_cdp_cmd("Input.insertText", {"text": text})
    elif ENGINE == "firefox":
        # The parent process's text input reaches the page's process later:
        # wait until the page has seen the composition end, so that a key
        # sent after it comes after this text.
        driver.execute_script(TEXT_COMMITTED)
        driver.chrome_script(FIREFOX_TEXT, list(composing), text)
        wait_for(driver, "window.textCommitted", timeout=10)
    else:
        skip_step(CANNOT_TYPE, "the browser's own insertion of on-screen keyboard text")
        driver.execute_script(SCRIPTED_TEXT, list(composing), text)


# Before the page's own scripts: everything the page throws, or reports as an error.
ERRORS = """
    window.pageErrors = [];
    addEventListener('error', (e) => pageErrors.push('error: ' + e.message));
    addEventListener('unhandledrejection', (e) => pageErrors.push('rejected: ' + e.reason));
    const consoleError = console.error;
    console.error = (...a) => { pageErrors.push('console: ' + a.join(' ')); consoleError.apply(console, a); };"""


def page_errors(driver):
    """What the page threw or logged as an error since it loaded with the ERRORS
    prelude (and, in Chromium, what its log holds)."""
    errors = driver.execute_script("return window.pageErrors")
    if errors is None:
        raise AssertionError("the page was not loaded with webpage.ERRORS")
    if ENGINE == "chromium":
        errors += [e["message"] for e in driver.get_log("browser")]
    return errors


class Xvfb:
    """A virtual X display of its own while the object lives. Its number is
    one of the high ones, away from the low numbers other programs on the
    machine take for their own displays (a display :0 of ours was seen gone
    under a running browser)."""

    def __init__(self, width, height):
        first = 300 + os.getpid() % 500
        for number in range(first, first + 40):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            self.process = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24",
                                             "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = time.monotonic() + 10
            while self.process.poll() is None and time.monotonic() < end:
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    self.display = f":{number}"
                    return
                time.sleep(0.05)
            self.close()  # that number was taken after all
        raise RuntimeError("Xvfb did not start")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


class WebKit(webdriver.WebKitGTK):
    """WebKitGTK's MiniBrowser through WebKitWebDriver, on an Xvfb display of its own."""

    def __init__(self, width, height):
        from selenium.webdriver.webkitgtk.options import Options
        self.screen = Xvfb(max(width, 2000), max(height, 1400))  # room for any viewport the tests ask for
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


def read_script(driver, script, *args):
    """A script that only reads the page, run again where WebKitGTK's driver
    answers "Could not parse script result" (now and then, on a page that is
    busy; the same script's next run answers)."""
    for attempt in range(3):
        try:
            return driver.execute_script(script, *args)
        except WebDriverException as e:
            if ENGINE != "webkit" or "Could not parse script result" not in str(e) or attempt == 2:
                raise
            print(f"\n  [webkit] asked again after: {e.msg}", file=sys.stderr)
            time.sleep(0.1)


def wait_for(driver, script, timeout=60, poll=0.05):
    """Polls a JavaScript expression until it is truthy; returns its value."""
    end = time.monotonic() + timeout
    while True:
        value = read_script(driver, "return " + script)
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
