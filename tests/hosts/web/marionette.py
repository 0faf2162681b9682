"""Firefox for the browser tests, driven over its own remote protocol
(Marionette: length-prefixed JSON on a local socket), so no separate driver
program is needed. It offers what the tests use of a WebDriver: get,
execute_script, execute_async_script, click, quit. Headless Firefox plays
sound only to a sound server: each browser gets a PulseAudio of its own with
a sink that plays to nowhere (without one its audio stays suspended)."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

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
}
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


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


class Firefox:
    def __init__(self, width=1400, height=1100, profile=None):
        self.sound = NullSound()
        try:
            self._start(width, height, profile)
        except BaseException:
            if getattr(self, "process", None) and self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.sound.close()
            raise

    def _start(self, width, height, profile):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="dorvex-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in PREFS.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        env = dict(os.environ, MOZ_HEADLESS="1", MOZ_HEADLESS_WIDTH=str(width), MOZ_HEADLESS_HEIGHT=str(height),
                   **self.sound.environment())
        self.process = subprocess.Popen([FIREFOX, "--headless", "--marionette", "--no-remote", "-profile", self.profile,
                                         f"--window-size={width},{height}", "about:blank"],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = self._connect(port_file)
        self.buffer = b""
        self.next_id = 0
        self._read()  # the greeting
        self._command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})
        self._command("WebDriver:SetTimeouts", {"script": 120000, "pageLoad": 120000})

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

    def _command(self, name, params=None):
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, params or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, msg_id, error, result = self._read()
            if kind == 1 and msg_id == self.next_id:
                break
        if error:
            raise MarionetteError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result.get("value") if isinstance(result, dict) else result

    # ---- What the tests use.
    def get(self, url):
        self._command("WebDriver:Navigate", {"url": url})

    def execute_script(self, script, *args):
        return self._command("WebDriver:ExecuteScript", {"script": script, "args": list(args)})

    def execute_async_script(self, script, *args):
        return self._command("WebDriver:ExecuteAsyncScript", {"script": script, "args": list(args)})

    def click(self, css):
        element = self._command("WebDriver:FindElement", {"using": "css selector", "value": css})
        self._command("WebDriver:ElementClick", {"id": element[ELEMENT]})

    @property
    def pid(self):
        return self.process.pid

    def quit(self):
        try:
            self._command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (MarionetteError, OSError):
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.socket.close()
        self.sound.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
