#!/usr/bin/python3
"""Figures of the browser version, measured on this machine:
  * the transfer: every file of the site as our server sends it (gzip for text);
  * the start: from the navigation's start (performance.timeOrigin) to the page's
    draw call that first puts a pixel that is not black on the canvas (the
    title; the browser shows it at its next frame), to the emulated PC's clock
    starting and to the program's start (its runtime ready, before main), and
    where the page runs the game's black, silent beginning ahead of real time
    (dorvex.ranAhead), where its clock's 0 came to be: the median of 10
    loads cold, as a first visit (Chromium's HTTP cache and the site's storage,
    service worker and offline copy included, cleared over its debugging
    protocol before each) and 10 warm, as a visit again (after one untimed
    visit that installs the offline copy). With a second site (BESIDE: the page
    before a change) its loads alternate with the first's, one for one, and its
    CPU figures follow the first's.
  * CPU in the main menu with the music and the idle animation, and on the play
    screen standing still, with the sound started by a real click (on) and
    without (off): summed over the browser's processes, in the same run as the
    SDL host under Xvfb showing the same screen; in Chromium also with the
    game's window minimized, which hides the page. Each CPU figure says how
    many frames a second the page drew (its draw calls) and how often the
    program woke it (its waits), and which threads cost most, those of one
    kind summed (WebKit's "llvmpipe-0" ... as "llvmpipe-*"; Chromium's named
    with their process's type, "renderer:chromium" being the page's main
    thread): in every engine a frame shown costs about the same however
    little of it changed, so the frames drawn explain most of the figure.
  tools/dev/web_bench.py [--start | --cpu] [SITE] [NATIVE_BUILD] [SECONDS] [ENGINES] [BESIDE]
      (defaults build-web/site build 20 chromium,firefox,webkit, none;
       --start: the start alone; --cpu: the CPU alone)
"""
import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "hosts", "web"))
import webpage  # noqa: E402

START_ONLY = "--start" in sys.argv[1:]
CPU_ONLY = "--cpu" in sys.argv[1:]
ARGS = [a for a in sys.argv[1:] if a not in ("--start", "--cpu")]
SITE = ARGS[0] if len(ARGS) > 0 else "build-web/site"
NATIVE = ARGS[1] if len(ARGS) > 1 else "build"
SECONDS = float(ARGS[2]) if len(ARGS) > 2 else 20.0
ENGINES = (ARGS[3] if len(ARGS) > 3 else "chromium,firefox,webkit").split(",")
BESIDE = ARGS[4] if len(ARGS) > 4 else None
LOADS = 10
SCREENS = {  # a key script that stays on the screen for long
    "main menu (music, idle animation)": "Space 1 A n n Enter y Enter wait:600000 5",
    "play screen standing still": "Space 1 A n n Enter y Enter 1 wait:600000 Esc y x 5",
}
TICK = os.sysconf("SC_CLK_TCK")
COMPRESSED = (".html", ".js", ".css", ".json", ".webmanifest", ".wasm", ".data")


def transfer():
    total, rows = 0, []
    for root, _, files in os.walk(SITE):
        for f in sorted(files):
            path = os.path.join(root, f)
            with open(path, "rb") as fp:
                data = fp.read()
            size = len(gzip.compress(data, 9)) if f.endswith(COMPRESSED) else len(data)
            rows.append((os.path.relpath(path, SITE), len(data), size))
            total += size
    for name, raw, sent in sorted(rows, key=lambda r: -r[2]):
        print(f"  {name:24} {raw:9d} bytes, {sent:8d} sent")
    print(f"transfer: {total} bytes as served ({total / 1024:.0f} KiB)")


def forget_site(driver, site):
    """A first visit again: the HTTP cache and the site's storage (its service
    worker and offline copy, its players) cleared."""
    driver.execute_cdp_cmd("Network.clearBrowserCache", {})
    origin = site.url().rsplit("/", 1)[0]
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "all"})


def timed_load(driver, site):
    """One visit: (first lit frame, clock started, program started, the clock's 0), ms from the
    navigation's start (the 0 None where the start is not run ahead)."""
    driver.get("about:blank")
    driver.get(site.url(seed=1))
    lit = webpage.wait_for(driver, "window.dorvex && dorvex.firstFrameAt", 30)
    clock, started, zero = driver.execute_script(
        "return [dorvex.clockStartedAt, dorvex.startedAt, dorvex.ranAhead ? dorvex.ranAhead.zero : null]")
    return lit, clock, started, zero


def first_frame(sites, driver, engine):
    """sites: [(label, Site)], their loads alternating."""
    for cold in ((True, False) if engine == "chromium" else (False,)):
        figures = {label: [] for label, _ in sites}
        if not cold:
            for _, site in sites:  # the offline copy installed, in charge from the next visit
                driver.get(site.url(seed=1))
                webpage.wait_for(driver, "window.dorvex && dorvex.firstFrameAt", 30)
                if driver.execute_script("return 'serviceWorker' in navigator && window.isSecureContext"):
                    webpage.wait_for(driver, "navigator.serviceWorker.getRegistration().then(r => r && r.active"
                                     " && r.active.state === 'activated')", 30)
        for _ in range(LOADS):
            for label, site in sites:
                if cold:
                    forget_site(driver, site)
                figures[label].append(timed_load(driver, site))
        for label, runs in figures.items():
            lit, clock, started, zero = ([r[i] for r in runs if r[i] is not None] for i in range(4))
            med = lambda v: f"{statistics.median(v):.0f}" if v else "-"  # noqa: E731
            print(f"{engine}, {label}, first frame, {'cold' if cold else 'warm'}: median {med(lit)} ms "
                  f"(of {', '.join(f'{t:.0f}' for t in lit)}); the clock started at a median {med(clock)} ms, "
                  f"the program at {med(started)} ms, its 0 at {med(zero)} ms")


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


def cpu_ticks(pids):
    """CPU ticks (user and system) of each process that is still there."""
    ticks = {}
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks[p] = int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks


def process_kind(pid):
    """A Chromium process's type ("renderer", "gpu-process", a utility's
    sub-type such as "audio"; "" for the browser itself and other programs)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            line = f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""
    kind = re.search(r"--utility-sub-type=(\S+)", line) or re.search(r"--type=(\S+)", line)
    return kind.group(1).split(".")[0] if kind else ""


def thread_ticks(pids):
    """CPU ticks of every thread of the processes, by (pid, tid): (thread name, ticks)."""
    ticks = {}
    for p in pids:
        try:
            tids = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        kind = process_kind(p)
        for t in tids:
            try:
                with open(f"/proc/{p}/task/{t}/comm") as f:
                    name = (kind + ":" if kind else "") + f.read().strip()
                with open(f"/proc/{p}/task/{t}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                ticks[(p, t)] = (name, int(fields[11]) + int(fields[12]))
            except OSError:
                pass
    return ticks


def thread_kind(name):
    """A numbered pool's threads as one ("llvmpipe-12" is "llvmpipe-*")."""
    base = name.rstrip("0123456789")
    return base + "*" if base != name and base.endswith(("-", "#", " ")) else name


def busiest_threads(before, after, wall, count=8):
    """The threads that cost most between two readings, by kind, as "name x.x %"
    (with the number of threads where a kind has several)."""
    by_kind, threads = {}, {}
    for key, (name, ticks) in after.items():
        if key in before and ticks >= before[key][1]:
            kind = thread_kind(name)
            by_kind[kind] = by_kind.get(kind, 0) + ticks - before[key][1]
            threads[kind] = threads.get(kind, 0) + 1
    top = sorted(by_kind.items(), key=lambda kv: -kv[1])[:count]
    return ", ".join(f"{kind}{f' ({threads[kind]})' if threads[kind] > 1 else ''} {100 * t / TICK / wall:.1f} %"
                     for kind, t in top)


# The page's draw calls and waits counted from here on (the program calls
# window.dorvexPage.draw and .wait).
COUNT_DRAWS = """
if (!("dorvexDrawsCounted" in window) && window.dorvexPage) {
  const draw = dorvexPage.draw, wait = dorvexPage.wait;
  window.dorvexDrawsCounted = 0;
  window.dorvexWaitsCounted = 0;
  dorvexPage.draw = function (...args) { ++window.dorvexDrawsCounted; return draw.apply(this, args); };
  dorvexPage.wait = function (...args) { ++window.dorvexWaitsCounted; return wait.apply(this, args); };
}
return [window.dorvexDrawsCounted || 0, window.dorvexWaitsCounted || 0];
"""


def cpu_between(before, after):
    """CPU seconds between two readings, of the processes in both (one that ended is left out)."""
    return sum(after[p] - before[p] for p in after if p in before and after[p] >= before[p]) / TICK


def browser_root(driver, engine):
    if engine == "firefox":
        return driver.pid
    return driver.service.process.pid  # the driver program, which started the browser


def side_pids(driver, engine):
    """What works for the browser outside its own processes: Firefox's sound server, WebKit's X server."""
    if engine == "firefox" and driver.sound.process:
        return [driver.sound.process.pid]
    if engine == "webkit":
        return [driver.screen.process.pid]
    return []


def cpu(site, driver, engine, display, label):
    for name, script in SCREENS.items():
        for sound in (True, False):
            work = tempfile.mkdtemp(prefix="dorvex-bench-")
            with open(os.path.join(work, "keys.txt"), "w") as f:
                f.write(script)
            env = dict(os.environ, DISPLAY=display, DORVEX_KEYS="keys.txt", DORVEX_SEED="1", SDL_AUDIODRIVER="dummy",
                       DORVEX_SCALE="1")
            sdl = subprocess.Popen([os.path.abspath(os.path.join(NATIVE, "dorvex"))], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            driver.get(site.url(seed=1, keys=script))
            webpage.wait_state(driver, "running")
            if sound:
                webpage.click(driver, "#screen-area")
            time.sleep(8)  # title, sound question, name: both reach the screen
            playing = driver.execute_script("return dorvex.soundPlaying ? dorvex.soundPlaying() : null")
            browser = descendants(browser_root(driver, engine))
            side = side_pids(driver, engine)
            driver.execute_script(COUNT_DRAWS)
            th0, (d0, w0) = thread_ticks(browser), driver.execute_script(COUNT_DRAWS)
            b0, x0, s0, t0 = cpu_ticks(browser), cpu_ticks(side), cpu_ticks([sdl.pid]), time.monotonic()
            time.sleep(SECONDS)
            b1, x1, s1, t1 = cpu_ticks(browser), cpu_ticks(side), cpu_ticks([sdl.pid]), time.monotonic()
            th1, (d1, w1) = thread_ticks(browser), driver.execute_script(COUNT_DRAWS)
            sdl.terminate()
            sdl.wait()
            wall = t1 - t0
            extra = (f" (+ {100 * cpu_between(x0, x1) / wall:.1f} % {'sound server' if engine == 'firefox' else 'Xvfb'})"
                     if side else "")
            print(f"{engine}, {label}, CPU, {name}, sound {'on' if sound else 'off'} (playing: {playing}): "
                  f"{100 * cpu_between(b0, b1) / wall:.1f} % of a core{extra} ({len(b1)} of {len(browser)} processes "
                  f"throughout); SDL host under Xvfb {100 * cpu_between(s0, s1) / wall:.1f} %; "
                  f"load {os.getloadavg()[0]:.1f}\n"
                  f"    {(d1 - d0) / wall:.1f} frames drawn and {(w1 - w0) / wall:.1f} waits a second; "
                  f"busiest threads: {busiest_threads(th0, th1, wall)}")


def hidden(site, driver, label):
    """The main menu with its window minimized: headless Chromium hides the page then
    (a tab behind another stays shown there)."""
    driver.get(site.url(seed=1, keys=SCREENS["main menu (music, idle animation)"]))
    webpage.wait_state(driver, "running")
    webpage.click(driver, "#screen-area")
    time.sleep(8)
    driver.minimize_window()
    time.sleep(2)
    hidden_now = driver.execute_script("return document.hidden")
    browser = descendants(browser_root(driver, "chromium"))
    b0, t0 = cpu_ticks(browser), time.monotonic()
    time.sleep(SECONDS)
    b1, t1 = cpu_ticks(browser), time.monotonic()
    driver.maximize_window()
    print(f"chromium, {label}, CPU, main menu in a minimized window (document.hidden: {hidden_now}): "
          f"{100 * cpu_between(b0, b1) / (t1 - t0):.1f} % of a core")


def main():
    transfer()
    site = webpage.Site(SITE)
    beside = webpage.Site(BESIDE) if BESIDE else None
    screen = webpage.Xvfb(1280, 1024)
    try:
        for engine in ENGINES:
            driver = webpage.browser(width=1024, height=768, engine=engine)
            try:
                sites = [("this page", site)] + ([("beside", beside)] if beside else [])
                if not CPU_ONLY:
                    first_frame(sites, driver, engine)
                if START_ONLY:
                    continue
                for label, s in sites:  # the page and the one beside it, one after the other
                    cpu(s, driver, engine, screen.display, label)
                    if engine == "chromium":
                        hidden(s, driver, label)
            finally:
                driver.quit()
    finally:
        screen.close()
        site.close()
        if beside:
            beside.close()


if __name__ == "__main__":
    main()
