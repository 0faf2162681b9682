#!/usr/bin/python3
"""Plays a fresh 4 x 4 floor headless and presses F3 again and again, with the
clear view off and on, and prints for every colour scheme it met the contrast
(WCAG 2.2) of a fresh tile's number against the tile, of the figure's outline
against the tiles around it and of the figure's number against its tile, as a
Markdown table.
  tools/dev/contrast_table.py [build/dorvex] [presses] [shot folder]
Every colour is read off the shots the player would see (the .png shots); the
raw dumps taken at the same moments only say which pixel plays which part.
"presses" is how many F3 presses give the scheme of that row (the first time
it came up). F3 picks a scheme at random: the game can set 463 (the seven
stored ones and 456 ramps); at seed 21 the first 4014 presses meet them all.
The shot folder keeps the shots of the two schemes whose numbers stand out
least without the clear view, with it off and on."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dorvex")
PRESSES = int(sys.argv[2]) if len(sys.argv) > 2 else 4100
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
N, S, O = 4, 112, 16  # the first floor: tiles per side, tile size and where it starts
FIGURE = 15           # the figure's colour number; it stands on tile 1
RINGS = (0, 2)        # its outlines, pixels in from the tile's edge (a floor below 13)


def luminance(rgb):
    def lin(v):
        c = v / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def on_ring(x, y):
    dx, dy = x - O, y - O
    for i in RINGS:
        lo, hi = i, S - 1 - i
        if lo <= dx <= hi and lo <= dy <= hi and (dx in (lo, hi) or dy in (lo, hi)):
            return True
    return False


def in_floor(x, y):
    return O <= x < O + N * S and O <= y < O + N * S


def start(view, work):
    """Starts a run that leaves sNNNN.raw and sNNNN.png after each F3 press."""
    os.makedirs(work)
    with open(os.path.join(work, "dorvex.cfg"), "wb") as f:
        f.write(b"sound=\r\noff\r\n")
    keys = ["Space", "A n n Enter y x", "1 wait:2000"]
    for i in range(PRESSES + 1):
        keys.append(f"shot:s{i:05}.raw shot:s{i:05}.png F3 wait:50")
    keys.append("Esc y x 5")
    with open(os.path.join(work, "keys.txt"), "w") as f:
        f.write("\n".join(keys) + "\n")
    env = dict(os.environ, DORVEX_HEADLESS="1", DORVEX_SEED="21", DORVEX_KEYS="keys.txt", DORVEX_VIEW=view)
    return subprocess.Popen([BINARY, "v", "0", "e"], cwd=work, env=env, stdout=subprocess.DEVNULL)


def wait_for_shot(run, work, i):
    """Shot i is whole once shot i + 1 has begun or the run has ended."""
    while not os.path.exists(os.path.join(work, f"s{i + 1:05}.raw")):
        if run.poll() is not None:
            if run.returncode != 0:
                sys.exit(f"{BINARY} ended with {run.returncode} in {work}")
            return
        time.sleep(0.01)


def measure(work, i):
    raw = open(os.path.join(work, f"s{i:05}.raw"), "rb").read()
    dac = tuple(tuple(raw[640 * 480 + 3 * c + k] for k in range(3)) for c in range(16))
    png = Image.open(os.path.join(work, f"s{i:05}.png")).convert("RGB").tobytes()
    role = lambda x, y: raw[y * 640 + x]
    shown = lambda x, y: tuple(png[3 * (y * 640 + x):3 * (y * 640 + x) + 3])

    def fill_of(tx, ty):  # the most common colour shown on the tile's layer-8 pixels
        seen = {}
        for y in range(O + ty * S, O + (ty + 1) * S):
            for x in range(O + tx * S, O + (tx + 1) * S):
                if role(x, y) == 8:
                    c = shown(x, y)
                    seen[c] = seen.get(c, 0) + 1
        return max(seen, key=seen.get)

    # Tile 2, fresh, beside the figure: its number's face pixels against its fill.
    fill2 = fill_of(1, 0)
    faces = {shown(x, y) for y in range(O, O + S) for x in range(O + S, O + 2 * S) if role(x, y) == 12}
    number = min(contrast(c, fill2) for c in faces)
    # The figure's number on tile 1, against tile 1's fill.
    fill1 = fill_of(0, 0)
    digits = {shown(x, y) for y in range(O, O + S) for x in range(O, O + S)
              if role(x, y) == FIGURE and not on_ring(x, y)}
    figure_number = min(contrast(c, fill1) for c in digits)
    # The figure's outline: the colours it is shown in, against every colour
    # shown beside it on the floor (its own tile inside, tiles 2, 5 and 6 outside).
    ring = {(x, y) for y in range(O, O + S) for x in range(O, O + S) if role(x, y) == FIGURE and on_ring(x, y)}
    inks = {shown(x, y) for x, y in ring}
    beside = set()
    for x, y in ring:
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if in_floor(nx, ny) and (nx, ny) not in ring:
                beside.add(shown(nx, ny))
    # Against each colour beside it, the outline stands out as much as the ink
    # that stands out most there (one ink for the plain view; dashes of two in
    # the clear one): the lowest of these over the colours beside it.
    outline = min(max(contrast(ink, b) for ink in inks) for b in beside)
    return dac, number, outline, figure_number, len(inks)


def scheme_name(dac):
    layers = tuple(dac[1:10])
    if layers in STORED:
        return f"stored {STORED[layers]}"
    a, b, c = dac[1]
    assert layers == tuple((a * i, b * i, c * i) for i in range(1, 10)), f"neither stored nor a ramp: {layers}"
    return f"ramp ({a}, {b}, {c})"


STORED = {  # colours 1..9 of the seven stored schemes
    ((12, 3, 54), (16, 6, 52), (20, 9, 50), (24, 12, 48), (28, 15, 46), (32, 18, 44), (36, 21, 42), (40, 24, 40), (52, 27, 38)): 0,
    ((27, 4, 6), (31, 8, 8), (35, 12, 10), (39, 16, 12), (43, 20, 14), (47, 24, 16), (51, 28, 18), (55, 32, 20), (59, 36, 22)): 1,
    ((27, 2, 41), (31, 4, 39), (35, 6, 37), (39, 8, 35), (43, 10, 33), (47, 12, 31), (51, 14, 29), (55, 16, 27), (59, 18, 25)): 2,
    ((16, 20, 4), (20, 24, 6), (24, 28, 8), (28, 32, 10), (32, 36, 12), (36, 40, 14), (40, 44, 16), (44, 48, 18), (48, 52, 20)): 3,
    ((12, 2, 54), (16, 4, 52), (20, 6, 50), (24, 8, 48), (28, 10, 46), (32, 12, 44), (36, 14, 42), (40, 16, 40), (52, 24, 38)): 4,
    ((32, 16, 8), (36, 18, 9), (40, 20, 10), (44, 22, 11), (48, 24, 12), (52, 26, 13), (56, 28, 14), (60, 30, 15), (63, 32, 16)): 5,
    ((55, 6, 1), (56, 12, 2), (57, 18, 3), (58, 24, 4), (59, 30, 5), (60, 36, 6), (61, 42, 7), (62, 48, 8), (63, 54, 9)): 6,
}
REACHABLE = 7 + sum(1 for a in range(8) for b in range(8) for c in range(8) if a + b + c >= 6)


def main():
    scratch = tempfile.mkdtemp(prefix="dorvex-contrast-")
    runs = {}
    try:
        for view in ("plain", "clear"):
            work = os.path.join(scratch, view)
            runs[view] = (start(view, work), work)
        rows, kept = {}, {}
        for i in range(PRESSES + 1):
            got = {}
            for view, (run, work) in runs.items():
                wait_for_shot(run, work, i)
                got[view] = measure(work, i)
            dac, n_off, o_off, f_off, _ = got["plain"]
            dac_on, n_on, o_on, f_on, inks = got["clear"]
            assert dac == dac_on, "the same keys set the same colours"
            assert inks == 2, "the clear view dashes the figure's outline in two colours"
            name = scheme_name(dac)
            if name not in rows:
                rows[name] = (i, dac, n_off, n_on, o_off, o_on, f_off, f_on)
                for view, (_, work) in runs.items():
                    kept[(name, view)] = os.path.join(scratch, f"{view}-{i:05}.png")
                    os.rename(os.path.join(work, f"s{i:05}.png"), kept[(name, view)])
            for _, work in runs.values():
                for ext in ("raw", "png"):
                    if os.path.exists(os.path.join(work, f"s{i:05}.{ext}")):
                        os.remove(os.path.join(work, f"s{i:05}.{ext}"))
        for run, _ in runs.values():
            if run.wait() != 0:
                sys.exit(f"{BINARY} ended with {run.returncode}")
        order = sorted(rows, key=lambda k: (not k.startswith("stored"), k))
        print(f"{len(rows)} of the {REACHABLE} schemes F3 can set, in {PRESSES} presses (seed 21)\n")
        print("| scheme | presses | fresh tile (8) | number off | number on | outline off | outline on "
              "| figure's number off | on |")
        print("|---|---|---|---|---|---|---|---|---|")
        for name in order:
            i, dac, n_off, n_on, o_off, o_on, f_off, f_on = rows[name]
            print(f"| {name} | {i} | {dac[8]} | {n_off:.2f} | {n_on:.2f} | {o_off:.2f} | {o_on:.2f} "
                  f"| {f_off:.2f} | {f_on:.2f} |")
        for col, what in ((2, "number"), (4, "outline"), (6, "figure's number")):
            off = min(r[col] for r in rows.values())
            on = min(r[col + 1] for r in rows.values())
            print(f"\nlowest {what}: {off:.2f} off, {on:.2f} on", end="")
        worst = sorted(rows, key=lambda k: rows[k][2])[:2]
        print("\ntwo worst numbers without the view: " + ", ".join(f"{k} ({rows[k][0]} presses)" for k in worst))
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            for k in worst:
                tag = k.replace(" ", "").replace("(", "-").replace(")", "").replace(",", "-")
                shutil.copy(kept[(k, "plain")], os.path.join(SHOTS, f"{tag}-off.png"))
                shutil.copy(kept[(k, "clear")], os.path.join(SHOTS, f"{tag}-on.png"))
    finally:
        for run, _ in runs.values():
            if run.poll() is None:
                run.kill()
                run.wait()
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
