#!/usr/bin/python3
"""Fails when a source includes a header of a room it may not use.

Each room of the tree may include its own headers and those of the rooms
listed for it below; tools/ and tests/ may include anything.
"""
import pathlib
import re
import sys

ROOMS = {  # room: the other rooms it may include
    "game": {"pc", "files"},
    "pc": set(),
    "files": {"pc"},
    "audio": {"pc", "files"},
    "replay": {"pc", "files"},
    "hosts/common": {"pc", "files", "audio", "replay"},
}
HOST_ROOMS = {"pc", "files", "audio", "replay", "hosts/common"}  # every other host folder
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path):
    parts = path.split("/")
    if parts[0] == "hosts" and len(parts) > 2:
        return "hosts/" + parts[1]
    return parts[0]


def allowed(room):
    if room in ROOMS:
        return ROOMS[room] | {room}
    if room.startswith("hosts/"):
        return HOST_ROOMS | {room}
    return None  # tools, tests: anything


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    bad = []
    for source in sorted(top.rglob("*")):
        if source.suffix not in (".cpp", ".h") or not source.is_file():
            continue
        path = source.relative_to(top).as_posix()
        if path.startswith("build"):
            continue
        rooms = allowed(room_of(path))
        if rooms is None:
            continue
        for header in INCLUDE.findall(source.read_text(encoding="utf-8")):
            if (top / header).exists() and room_of(header) not in rooms:
                bad.append(f"{path}: includes {header} ({room_of(path)} may include {', '.join(sorted(rooms))})")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} includes cross a room's rule (see tools/dev/check_includes.py)")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
