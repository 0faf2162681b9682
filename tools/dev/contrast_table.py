#!/usr/bin/python3
"""Plays a fresh 4 x 4 floor headless and presses F3 again and again, with the
clear view off and on, and prints for every colour scheme it met the contrast
(WCAG 2.2) of a fresh tile's number against the tile and of the figure
against the tiles beside it, as a Markdown table.
  tools/dev/contrast_table.py [build/dorvex] [presses] [shot folder]
The shot folder keeps the shots of the two schemes whose numbers stand out
least without the clear view, with it off and on."""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dorvex")
PRESSES = int(sys.argv[2]) if len(sys.argv) > 2 else 300
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
N, S, O = 4, 112, 16  # the first floor: tile size and where it starts


def luminance(rgb):
    def lin(v):
        c = v / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def play(view, work):
    os.makedirs(work)
    with open(os.path.join(work, "dorvex.cfg"), "wb") as f:
        f.write(b"sound=\r\noff\r\n")
    keys = ["Space", "A n n Enter y x", "1 wait:2000"]
    for i in range(PRESSES):
        keys.append(f"shot:s{i:03}.raw shot:s{i:03}.png F3 wait:50")
    keys.append("Esc y x 5")
    with open(os.path.join(work, "keys.txt"), "w") as f:
        f.write("\n".join(keys) + "\n")
    env = dict(os.environ, DORVEX_HEADLESS="1", DORVEX_SEED="21", DORVEX_KEYS="keys.txt", DORVEX_VIEW=view)
    subprocess.run([BINARY, "v", "0", "e"], cwd=work, env=env, check=True, stdout=subprocess.DEVNULL)


def to8(v):
    return (v * 255 + 31) // 63


def measure(work, i):
    raw = open(os.path.join(work, f"s{i:03}.raw"), "rb").read()
    dac = [tuple(raw[640 * 480 + 3 * c + k] for k in range(3)) for c in range(16)]
    png = Image.open(os.path.join(work, f"s{i:03}.png")).convert("RGB")
    at = lambda x, y: raw[y * 640 + x]
    # Tile 2 (beside the figure on tile 1): its number's face pixels and its fill.
    faces = [(x, y) for y in range(O, O + S) for x in range(O + S, O + 2 * S) if at(x, y) == 12]
    fill = next(png.getpixel((x, y)) for y in range(O, O + S) for x in range(O + S, O + 2 * S) if at(x, y) == 8)
    number = min(contrast(png.getpixel(p), fill) for p in faces)
    # The figure's outline on tile 1, against tile 2's fill beside it.
    ring = {png.getpixel((x, O)) for x in range(O, O + S) if at(x, O) == 15}
    figure = max(contrast(c, fill) for c in ring)
    return dac, number, figure, ring


def scheme_name(dac, stored):
    layers = tuple(dac[1:10])
    if layers in stored:
        return f"stored {stored[layers]}"
    a, b, c = dac[1]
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


def main():
    scratch = tempfile.mkdtemp(prefix="dorvex-contrast-")
    try:
        plain, clear = os.path.join(scratch, "plain"), os.path.join(scratch, "clear")
        play("plain", plain)
        play("clear", clear)
        rows = {}
        for i in range(PRESSES):
            dac, n_off, f_off, _ = measure(plain, i)
            dac_on, n_on, f_on, ring = measure(clear, i)
            assert dac == dac_on, "the same keys set the same colours"
            name = scheme_name(dac, STORED)
            rows.setdefault(name, (i, dac, n_off, n_on, f_off, f_on, ring))
        order = sorted(rows, key=lambda k: (not k.startswith("stored"), k))
        print(f"{len(rows)} schemes in {PRESSES} presses of F3\n")
        print("| scheme | fresh tile (8) | number off | number on | figure off | figure on (dashes) |")
        print("|---|---|---|---|---|---|")
        for name in order:
            i, dac, n_off, n_on, f_off, f_on, ring = rows[name]
            print(f"| {name} | {dac[8]} | {n_off:.2f} | {n_on:.2f} | {f_off:.2f} | {f_on:.2f} |")
        worst_on = min(min(r[3], r[5]) for r in rows.values())
        print(f"\nlowest with the clear view on: {worst_on:.2f}")
        worst = sorted(rows, key=lambda k: rows[k][2])[:2]
        print("two worst without it: " + ", ".join(f"{k} (shot {rows[k][0]})" for k in worst))
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            for k in worst:
                i = rows[k][0]
                tag = k.replace(" ", "").replace("(", "-").replace(")", "").replace(",", "-")
                shutil.copy(os.path.join(plain, f"s{i:03}.png"), os.path.join(SHOTS, f"{tag}-off.png"))
                shutil.copy(os.path.join(clear, f"s{i:03}.png"), os.path.join(SHOTS, f"{tag}-on.png"))
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
