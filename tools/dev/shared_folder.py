#!/usr/bin/python3
"""Many games at once in one folder, each playing and saving short games.

    tools/dev/shared_folder.py BUILD/dorvex [--instances N] [--games G] [--names K]

Instance i plays as player i % K (K = --names, default N: each its own player;
1: all the same player), G games of one Esc each, every one saved. Prints the
games run, the games the register counts, the players it holds, the slowest
run, and any exit code other than 0.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time


def script(name, games):
    keys = ["Space"] + list(name) + ["Enter", "y", "x"]  # "y" ends the level notice of a known name
    keys += ["1", "Esc", "y", "x"] * games
    return " ".join(keys + ["5"]) + "\n"


def records(data):
    for at in range(0, len(data) - len(data) % 23, 23):
        length = data[at]
        name = data[at + 1:at + 1 + min(length, 16)].decode("latin-1").rstrip()
        games, level, hiscore = struct.unpack("<hhh", data[at + 17:at + 23])
        yield name, games, level, hiscore


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--instances", type=int, default=8)
    parser.add_argument("--games", type=int, default=50)
    parser.add_argument("--names", type=int, default=0)
    args = parser.parse_args()
    names = args.names or args.instances
    with tempfile.TemporaryDirectory(prefix="dorvex-shared-") as folder:
        with open(os.path.join(folder, "dorvex.cfg"), "wb") as f:
            f.write(b"sound=\r\noff\r\n")
        runs = []
        start = time.monotonic()
        for i in range(args.instances):
            name = "Pupil" + chr(ord("A") + i % names // 26) + chr(ord("a") + i % names % 26) if names > 1 else "Class"
            keys = os.path.join(folder, f"keys{i}.txt")
            with open(keys, "w") as f:
                f.write(script(name, args.games))
            env = dict(os.environ, DORVEX_HEADLESS="1", DORVEX_SEED=str(i + 1), DORVEX_KEYS=keys)
            err = open(os.path.join(folder, f"err{i}.txt"), "wb")
            runs.append((subprocess.Popen([os.path.abspath(args.binary), "e"], cwd=folder, env=env,
                                          stdout=subprocess.DEVNULL, stderr=err), time.monotonic()))
        slowest, failed = 0.0, []
        for i, (run, began) in enumerate(runs):
            code = run.wait()
            slowest = max(slowest, time.monotonic() - began)
            if code != 0:
                failed.append((i, code, open(os.path.join(folder, f"err{i}.txt"), "rb").read()[-300:]))
        wall = time.monotonic() - start
        path = next(os.path.join(folder, f) for f in os.listdir(folder) if f.lower() == "dorvex.dat")
        data = open(path, "rb").read()
        table = list(records(data))
        counted = sum(games for _, games, _, _ in table)
        run = args.instances * args.games
        print(f"{args.instances} instances, {names if names > 1 else 1} players, {run} games run: "
              f"{counted} counted, {run - counted} lost ({100 * (run - counted) / run:.1f} %); "
              f"{len(table)} records, {len(data)} bytes; slowest run {slowest:.2f} s, all {wall:.2f} s")
        leftovers = sorted(f for f in os.listdir(folder)
                           if not f.startswith(("keys", "err")) and f.lower() not in ("dorvex.dat", "dorvex.cfg"))
        if leftovers:
            print("left in the folder:", " ".join(leftovers))
        said = {}
        for i in range(args.instances):
            for line in open(os.path.join(folder, f"err{i}.txt"), "rb").read().decode(errors="replace").splitlines():
                said[line.split(":", 1)[-1].strip()] = said.get(line.split(":", 1)[-1].strip(), 0) + 1
        for line, times in sorted(said.items()):
            print(f"said {times} times: {line}")
        for i, code, err in failed:
            print(f"instance {i} ended with {code}: {err.decode(errors='replace')}")
        return 1 if failed or counted != run else 0


if __name__ == "__main__":
    sys.exit(main())
