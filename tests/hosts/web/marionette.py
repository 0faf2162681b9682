"""Firefox for the browser tests, driven over its own remote protocol
(Marionette: length-prefixed JSON on a local socket), so no separate driver
program is needed. Marionette's commands are WebDriver's under other names:
MarionetteConnection stands where selenium's HTTP connection to a driver
would, so the tests use selenium's WebDriver (elements, actions, windows) in
Firefox as they do in the other engines. Headless Firefox plays sound only to
a sound server: each browser gets a PulseAudio of its own with a sink that
plays to nowhere (without one its audio stays suspended)."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

from selenium.webdriver.remote.command import Command
from selenium.webdriver.remote.webdriver import WebDriver

FIREFOX = os.environ.get("DORVEX_FIREFOX", "/usr/bin/firefox-esr")
PREFS = {
    "marionette.port": 0,                       # any free port, written to MarionetteActivePort
    "media.autoplay.default": 0,                # sound without a gesture, as the other engines' flags allow
    "media.autoplay.blocking_policy": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.aboutwelcome.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "remote.prefs.recommended": True,
    "browser.tabs.warnOnClose": False,
    "dom.disable_open_during_load": False,
}
# A touch screen, as a tablet's Firefox sees it: touch points, a coarse pointer.
TOUCH_PREFS = {
    "dom.w3c_touch_events.enabled": 1,
    "dom.maxtouchpoints.testing.value": 5,
    "ui.primaryPointerCapabilities": 1,         # coarse, no hover
    "ui.allPointerCapabilities": 1,
}

# selenium's command -> Marionette's
COMMANDS = {
    Command.NEW_SESSION: "WebDriver:NewSession",
    Command.GET: "WebDriver:Navigate",
    Command.REFRESH: "WebDriver:Refresh",
    Command.GO_BACK: "WebDriver:Back",
    Command.GET_CURRENT_URL: "WebDriver:GetCurrentURL",
    Command.GET_TITLE: "WebDriver:GetTitle",
    Command.W3C_EXECUTE_SCRIPT: "WebDriver:ExecuteScript",
    Command.W3C_EXECUTE_SCRIPT_ASYNC: "WebDriver:ExecuteAsyncScript",
    Command.FIND_ELEMENT: "WebDriver:FindElement",
    Command.FIND_ELEMENTS: "WebDriver:FindElements",
    Command.FIND_CHILD_ELEMENT: "WebDriver:FindElement",
    Command.FIND_CHILD_ELEMENTS: "WebDriver:FindElements",
    Command.W3C_GET_ACTIVE_ELEMENT: "WebDriver:GetActiveElement",
    Command.CLICK_ELEMENT: "WebDriver:ElementClick",
    Command.CLEAR_ELEMENT: "WebDriver:ElementClear",
    Command.SEND_KEYS_TO_ELEMENT: "WebDriver:ElementSendKeys",
    Command.GET_ELEMENT_TEXT: "WebDriver:GetElementText",
    Command.GET_ELEMENT_TAG_NAME: "WebDriver:GetElementTagName",
    Command.GET_ELEMENT_RECT: "WebDriver:GetElementRect",
    Command.GET_ELEMENT_ATTRIBUTE: "WebDriver:GetElementAttribute",
    Command.GET_ELEMENT_PROPERTY: "WebDriver:GetElementProperty",
    Command.GET_ELEMENT_VALUE_OF_CSS_PROPERTY: "WebDriver:GetElementCSSValue",
    Command.IS_ELEMENT_SELECTED: "WebDriver:IsElementSelected",
    Command.IS_ELEMENT_ENABLED: "WebDriver:IsElementEnabled",
    Command.W3C_GET_CURRENT_WINDOW_HANDLE: "WebDriver:GetWindowHandle",
    Command.W3C_GET_WINDOW_HANDLES: "WebDriver:GetWindowHandles",
    Command.SWITCH_TO_WINDOW: "WebDriver:SwitchToWindow",
    Command.NEW_WINDOW: "WebDriver:NewWindow",
    Command.CLOSE: "WebDriver:CloseWindow",
    Command.GET_WINDOW_RECT: "WebDriver:GetWindowRect",
    Command.SET_WINDOW_RECT: "WebDriver:SetWindowRect",
    Command.MINIMIZE_WINDOW: "WebDriver:MinimizeWindow",
    Command.W3C_MAXIMIZE_WINDOW: "WebDriver:MaximizeWindow",
    Command.SCREENSHOT: "WebDriver:TakeScreenshot",
    Command.ELEMENT_SCREENSHOT: "WebDriver:TakeScreenshot",
    Command.SET_TIMEOUTS: "WebDriver:SetTimeouts",
    Command.W3C_ACTIONS: "WebDriver:PerformActions",
    Command.W3C_CLEAR_ACTIONS: "WebDriver:ReleaseActions",
    Command.W3C_ACCEPT_ALERT: "WebDriver:AcceptAlert",
    Command.W3C_DISMISS_ALERT: "WebDriver:DismissAlert",
    Command.W3C_GET_ALERT_TEXT: "WebDriver:GetAlertText",
}


class MarionetteError(Exception):
    pass


class NullSound:
    """A PulseAudio server of our own whose only sink plays to nowhere."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="dorvex-pulse-")
        self.socket = os.path.join(self.dir, "native")
        self.process = None
        if not shutil.which("pulseaudio"):
            return
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-null-sink sink_name=dorvex", "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while not os.path.exists(self.socket) and time.monotonic() < end and self.process.poll() is None:
            time.sleep(0.05)

    def environment(self):
        return {"PULSE_SERVER": "unix:" + self.socket} if os.path.exists(self.socket) else {}

    def close(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class MarionetteConnection:
    """Speaks Marionette on the socket; answers selenium as a driver's HTTP end would."""

    def __init__(self, sock):
        self.socket = sock
        self.buffer = b""
        self.next_id = 0
        self._read()  # the greeting

    def _read(self):
        while b":" not in self.buffer:
            self._fill()
        length, _, rest = self.buffer.partition(b":")
        size = int(length)
        self.buffer = rest
        while len(self.buffer) < size:
            self._fill()
        message, self.buffer = self.buffer[:size], self.buffer[size:]
        return json.loads(message)

    def _fill(self):
        chunk = self.socket.recv(1 << 16)
        if not chunk:
            raise MarionetteError("Firefox closed the connection")
        self.buffer += chunk

    def command(self, name, params=None):
        """One Marionette command: (error or None, result)."""
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, params or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, msg_id, error, result = self._read()
            if kind == 1 and msg_id == self.next_id:
                return error, result

    def call(self, name, params=None):
        error, result = self.command(name, params)
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result.get("value") if isinstance(result, dict) and set(result) == {"value"} else result

    # ---- What selenium's WebDriver calls.
    def execute(self, command, params):
        params = {k: v for k, v in (params or {}).items() if k != "sessionId"}
        if command == Command.QUIT:
            return {"value": None}
        name = COMMANDS.get(command)
        if name is None:
            return {"status": 500, "value": json.dumps({"value": {
                "error": "unsupported operation", "message": f"{command} is not offered over Marionette here"}})}
        if command in (Command.FIND_CHILD_ELEMENT, Command.FIND_CHILD_ELEMENTS):
            params["element"] = params.pop("id")
        if command == Command.ELEMENT_SCREENSHOT:
            params = {"id": params["id"]}
        error, result = self.command(name, params)
        if error:
            return {"status": 500, "value": json.dumps({"value": error})}
        if isinstance(result, dict) and set(result) == {"value"}:
            return result
        return {"value": result}

    def close(self):
        self.socket.close()


class Firefox(WebDriver):
    """Headless Firefox ESR with a fresh (or the given) profile; touch=True makes
    it a touch screen."""

    def __init__(self, width=1400, height=1100, profile=None, touch=False):
        self.sound = NullSound()
        self.process = None
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="dorvex-firefox-")
        try:
            connection = self._start(width, height, dict(PREFS, **(TOUCH_PREFS if touch else {})))
            super().__init__(command_executor=connection, options=None)
        except BaseException:
            if self.process and self.process.poll() is None:
                self.process.kill()
            self._stop()
            raise
        self._is_remote = False  # file inputs take local paths
        connection.call("WebDriver:SetTimeouts", {"script": 120000, "pageLoad": 120000})

    def start_session(self, capabilities, browser_profile=None):
        result = self.command_executor.call("WebDriver:NewSession",
                                            {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
        self.session_id = result["sessionId"]
        self.caps = result["capabilities"]

    def _start(self, width, height, prefs):
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in prefs.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        env = dict(os.environ, MOZ_HEADLESS="1", MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height),
                   **self.sound.environment())
        self.process = subprocess.Popen([FIREFOX, "--headless", "--marionette", "-remote-allow-system-access", "--no-remote", "-profile", self.profile,
                                         f"--window-size={width},{height}", "about:blank"],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return MarionetteConnection(self._connect(port_file))

    def _connect(self, port_file):
        end = time.monotonic() + 60
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise MarionetteError(f"Firefox ended with {self.process.returncode}")
            try:
                with open(port_file) as f:
                    port = int(f.read().strip())
                return socket.create_connection(("127.0.0.1", port), timeout=300)
            except (OSError, ValueError):
                time.sleep(0.1)
        raise MarionetteError("Firefox's remote protocol did not start")

    def chrome_script(self, script, *args):
        """Runs a script in the browser's own (privileged) context."""
        c = self.command_executor
        c.call("Marionette:SetContext", {"value": "chrome"})
        try:
            return c.call("WebDriver:ExecuteScript", {"script": script, "args": list(args)})
        finally:
            c.call("Marionette:SetContext", {"value": "content"})

    def click(self, css):
        self.find_element("css selector", css).click()

    @property
    def pid(self):
        return self.process.pid

    def quit(self):
        try:
            self.command_executor.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (MarionetteError, OSError):
            pass
        self._stop()

    def _stop(self):
        if self.process:
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if isinstance(getattr(self, "command_executor", None), MarionetteConnection):
            self.command_executor.close()
        self.sound.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
