#!/bin/sh
# The window's CPU and latency figures of HACKING.md, for one build or two
# side by side in the same run (the second is the yardstick):
#   tools/dev/window_bench.sh build/dorvex [OTHER/dorvex]
# Under Xvfb with a window manager (openbox), at DORVEX_SCALE=2, the sound
# setting on (and once switched off with the menu's 4); each run in a fresh
# directory. Needs build/tools/window_bench. With a sound server of its own
# (a PulseAudio null sink), give the environment that finds it: HOME,
# XDG_RUNTIME_DIR and SDL_AUDIODRIVER=pulseaudio.
set -eu
here="$(cd "$(dirname "$0")/../.." && pwd)"
bench="${WINDOW_BENCH:-$here/build/tools/window_bench}"
seconds="${BENCH_SECONDS:-20}"
keys="${BENCH_KEYS:-100}"
work="$(mktemp -d /tmp/dorvex-window-bench.XXXXXX)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT INT TERM
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# scenario name, the keys that lead there, then window_bench's options and the game's
run() { # binary name keys options... -- game options...
  bin="$1"; name="$2"; lead="$3"; shift 3
  dir="$work/run"; rm -rf "$dir"; mkdir -p "$dir"
  printf '%s\n' "$lead" > "$dir/keys.txt"
  printf '%-28s ' "$name"
  (cd "$dir" && DORVEX_SCALE=2 DORVEX_SEED=1 DORVEX_KEYS=keys.txt "$bench" --xserver-pid "$xvfb" "$@" 2>/dev/null |
    grep -v '^first frame' | tr '\n' ' ' | sed 's/ *$//')
  echo
}

for bin in "$@"; do
  echo "== $bin"
  menu='Space 1 A n n Enter y Enter'
  run "$bin" "menu, no idle animation" "$menu" --wait-ms 4000 --cpu "$seconds" -- "$bin" e
  # Quiet for five seconds the window closes its audio device: measured after that.
  run "$bin" "menu, e, sound off (4)" "$menu 4" --wait-ms 10000 --cpu "$seconds" -- "$bin" e
  run "$bin" "menu, idle animation, music" "$menu" --wait-ms 4000 --cpu "$seconds" -- "$bin"
  run "$bin" "F3 in the menu" "$menu" --wait-ms 4000 --keys "$keys" --key F3 -- "$bin" e
  run "$bin" "arrows on a 4 x 4 floor" "$menu 1" --wait-ms 5000 --keys 24 --key Right,Down,Left,Up --settle 600 -- "$bin" e
  dir="$work/run"; rm -rf "$dir"; mkdir -p "$dir"
  printf '%-28s %s\n' "first frame" "$(cd "$dir" && "$bench" --wait-ms 500 -- "$bin" e 2>/dev/null | grep '^first frame')"
done
