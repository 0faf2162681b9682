#!/usr/bin/python3
"""Runs browser tests, each in the engine it names, LANES at a time:
  run_suite.py RESULTS LANES ENGINE:TEST...
(e.g. firefox:replays runs test_replays.py with DORVEX_BROWSER=firefox). Each
leaves RESULTS/ENGINE-TEST.log and RESULTS/ENGINE-TEST.passed or .failed, and a
line with its outcome and time. Tests that keep real time are run with LANES 1:
they want the machine to themselves. A WebKitGTK test during which the browser's
web process crashed is run once more, and its line says so."""
import os
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT_S = 1200
# What MiniBrowser says when WebKitGTK's web process dies under the page. Seen
# twice in about 185 reloads 0.02-0.4 s after a page's first click, on two busy
# cores (a segmentation fault in one of WebKit's own threads): the browser's
# fault, whatever the page does, and the test's session is gone with it.
WEBKIT_CRASHED = b"WebProcess CRASHED"


def run_once(path, engine, test):
    """Runs the test once, its output appended to the log at path: whether it passed."""
    with open(path, "ab") as log:
        # A group of its own: a test that hangs is ended with the browsers it started.
        process = subprocess.Popen([sys.executable, os.path.join(HERE, f"test_{test}.py")],
                                   env=dict(os.environ, DORVEX_BROWSER=engine), stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        try:
            return process.wait(TIMEOUT_S) == 0
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            log.write(f"\nstill running after {TIMEOUT_S} s: ended\n".encode())
            return False


def run(results, engine, test):
    name = f"{engine}-{test}"
    path = os.path.join(results, name + ".log")
    start = time.monotonic()
    open(path, "wb").close()
    passed, again = run_once(path, engine, test), ""
    if not passed and engine == "webkit":
        with open(path, "rb") as log:
            crashed = WEBKIT_CRASHED in log.read()
        if crashed:
            with open(path, "ab") as log:
                log.write(b"\n==== WebKitGTK's web process crashed: the test once more ====\n")
            passed = run_once(path, engine, test)
            again = ", run again after WebKitGTK's web process crashed"
    open(os.path.join(results, name + (".passed" if passed else ".failed")), "w").close()
    print(f"web ({engine}): {test} {'ok' if passed else 'FAILED'} ({time.monotonic() - start:.0f} s{again})", flush=True)
    return passed


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    results, lanes = sys.argv[1], int(sys.argv[2])
    os.makedirs(results, exist_ok=True)
    tests = [arg.split(":", 1) for arg in sys.argv[3:]]
    with ThreadPoolExecutor(max_workers=max(1, lanes)) as pool:
        outcomes = list(pool.map(lambda t: run(results, *t), tests))
    sys.exit(0 if all(outcomes) else 1)


if __name__ == "__main__":
    main()
