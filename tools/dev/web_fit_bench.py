#!/usr/bin/python3
"""What it costs the page to draw a fitted picture whole by itself (before the
program has painted a new size, and after it has ended; otherwise the program
resamples the view): the page's two drawImage
calls (the frame scaled up whole, then down to the view's size) and a
one-pixel read-back that waits for them, timed 100 times on a still 4 x 4
floor in headless Chromium at four screen sizes; the median and the 90th
percentile, and the renderer the browser drew with.
  tools/dev/web_fit_bench.py [SITE]   (default build-web/site)"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "hosts", "web"))
import game_keys  # noqa: E402
import webpage  # noqa: E402

site = webpage.Site(sys.argv[1] if len(sys.argv) > 1 else "build-web/site")
GAME = "Space 0 A n n Enter y x 1 wait:1500 shot:floor.png"
COST = """
const [n, done] = arguments;
const screen = document.getElementById('screen'), view = document.getElementById('view');
const k = Math.max(1, Math.ceil(view.width / 640));
const pre = document.createElement('canvas'); pre.width = 640 * k; pre.height = 480 * k;
const pc = pre.getContext('2d'), vc = view.getContext('2d', {alpha: false});
function paint() {
  pc.imageSmoothingEnabled = false; pc.drawImage(screen, 0, 0, pre.width, pre.height);
  vc.imageSmoothingEnabled = true; vc.imageSmoothingQuality = 'low'; vc.drawImage(pre, 0, 0, view.width, view.height);
  vc.getImageData(0, 0, 1, 1);   // waits for the drawing to be done
}
for (let i = 0; i < 5; ++i) paint();
const times = [];
for (let i = 0; i < n; ++i) { const t = performance.now(); paint(); times.push(performance.now() - t); }
times.sort((a, b) => a - b);
const flush = [];
for (let i = 0; i < n; ++i) { const t = performance.now(); vc.getImageData(0, 0, 1, 1); flush.push(performance.now() - t); }
flush.sort((a, b) => a - b);
done([view.width, view.height, k, times[n >> 1], times[Math.floor(n * 0.9)], flush[n >> 1]]);"""
for (w, h, r) in ((1280, 800, 1), (390, 844, 3), (1366, 768, 1), (1920, 1080, 1)):
    d = webpage.browser(profile=tempfile.mkdtemp(), width=w, height=h)
    try:
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": w, "height": h, "deviceScaleFactor": r, "mobile": False})
        d.get(site.url(seed=1, keys=GAME, args="e"))
        webpage.wait_for(d, "dorvex.shots['floor.png']", 60)
        game_keys.wait_still(d)
        vw, vh, k, med, p90, flush = d.execute_async_script(COST, 100)
        gpu = d.execute_script("const c = document.createElement('canvas').getContext('webgl'); const e = c && c.getExtension('WEBGL_debug_renderer_info'); return e ? c.getParameter(e.UNMASKED_RENDERER_WEBGL) : 'none';")
        print(f"{w}x{h}@{r}: view {vw}x{vh} (prescale x{k}): paint median {med:.2f} ms, 90th {p90:.2f} ms (a 1-pixel readback alone {flush:.2f} ms); renderer {gpu}", flush=True)
    finally:
        d.quit()
site.close()
