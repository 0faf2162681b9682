#!/usr/bin/python3
"""Figures of the browser version, measured on this machine:
  * the transfer: every file of the site gzipped (-9), as a static host would send it;
  * the first frame: from the navigation's start to the first title frame that is
    not black, with an empty cache in a browser already running (median of 5);
  * CPU in the main menu with the music and the idle animation, and on the play
    screen standing still: summed over all of headless Chromium's processes, in
    the same run as the SDL host under Xvfb showing the same screen.
  tools/dev/web_bench.py [SITE] [NATIVE_BUILD] [SECONDS]   (defaults build-web/site build 20)
"""
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "hosts", "web"))
import webpage  # noqa: E402

SITE = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
NATIVE = sys.argv[2] if len(sys.argv) > 2 else "build"
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
SCREENS = {  # a key script that stays on the screen for long
    "main menu (music, idle animation)": "Space 1 A n n Enter y Enter wait:600000 5",
    "play screen standing still": "Space 1 A n n Enter y Enter 1 wait:600000 Esc y x 5",
}
TICK = os.sysconf("SC_CLK_TCK")


def transfer():
    total, rows = 0, []
    for root, _, files in os.walk(SITE):
        for f in sorted(files):
            path = os.path.join(root, f)
            with open(path, "rb") as fp:
                data = fp.read()
            size = len(gzip.compress(data, 9))
            rows.append((os.path.relpath(path, SITE), len(data), size))
            total += size
    for name, raw, packed in sorted(rows, key=lambda r: -r[2]):
        print(f"  {name:24} {raw:9d} bytes, {packed:8d} gzipped")
    print(f"transfer: {total} bytes gzipped ({total / 1024:.0f} KiB)")


def first_frame(site, driver):
    times, starts = [], []
    for _ in range(5):
        driver.get("about:blank")
        driver.execute_cdp_cmd("Network.clearBrowserCache", {})
        driver.get(site.url(seed=1))
        times.append(webpage.wait_for(driver, "window.dorvex && dorvex.firstFrameAt", 30))
        starts.append(driver.execute_script("return dorvex.startedAt"))
    print(f"first frame: median {statistics.median(times):.0f} ms (of {', '.join(f'{t:.0f}' for t in times)}); "
          f"the program started at a median {statistics.median(starts):.0f} ms")


def descendants(pid):
    kids = {}
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                with open(f"/proc/{p}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                kids.setdefault(int(fields[1]), []).append(int(p))
            except OSError:
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def cpu_seconds(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICK


def cpu(site, driver, display):
    browser_pids = descendants(driver.service.process.pid)
    for name, script in SCREENS.items():
        work = tempfile.mkdtemp(prefix="dorvex-bench-")
        with open(os.path.join(work, "keys.txt"), "w") as f:
            f.write(script)
        env = dict(os.environ, DISPLAY=display, DORVEX_KEYS="keys.txt", DORVEX_SEED="1", SDL_AUDIODRIVER="dummy",
                   DORVEX_SCALE="1")
        sdl = subprocess.Popen([os.path.abspath(os.path.join(NATIVE, "dorvex"))], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        driver.get(site.url(seed=1, keys=script))
        webpage.wait_state(driver, "running")
        driver.execute_script("document.getElementById('screen').dispatchEvent(new PointerEvent('pointerdown'))")
        time.sleep(8)  # title, sound question, name: both reach the screen
        browser_pids = descendants(driver.service.process.pid)
        b0, s0, t0 = cpu_seconds(browser_pids), cpu_seconds([sdl.pid]), time.monotonic()
        time.sleep(SECONDS)
        b1, s1, t1 = cpu_seconds(browser_pids), cpu_seconds([sdl.pid]), time.monotonic()
        sdl.terminate()
        sdl.wait()
        wall = t1 - t0
        print(f"CPU, {name}: Chromium {100 * (b1 - b0) / wall:.1f} % of a core "
              f"({len(browser_pids)} processes), SDL host under Xvfb {100 * (s1 - s0) / wall:.1f} %")


def main():
    transfer()
    site = webpage.Site(SITE)
    xvfb = subprocess.Popen(["Xvfb", ":77", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver = webpage.browser(width=1024, height=768)
    try:
        first_frame(site, driver)
        cpu(site, driver, ":77")
    finally:
        driver.quit()
        xvfb.terminate()
        site.close()


if __name__ == "__main__":
    main()
