#!/bin/sh
# Makes the README's two screenshots with the headless game: the main menu
# (docs/menu.png) and a game a few steps in (docs/play.png).
# Usage: tools/dev/readme_shots.sh [path of the built dorvex]   (default: build/dorvex)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-"$root/build/dorvex"}
case $binary in /*) ;; *) binary="$(pwd)/$binary" ;; esac
[ -x "$binary" ] || { echo "no dorvex at $binary (build it first)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'sound=\r\noff\r\n' > "$scratch/dorvex.cfg"
cat > "$scratch/keys.txt" <<'KEYS'
Space
A n n Enter y x
wait:1500 shot:menu.png
1
# Three questions answered on the shortest way; the shot one step into the
# fourth, 4+3, whose tile 7 can still be reached.
wait:500 Right Right PgDn wait:500 x # 12-4
wait:500 Left Left wait:500 x        # 4+2
wait:500 PgDn PgDn wait:500 x        # 4x4
wait:500 Home
wait:1500 shot:play.png
Esc y x 5
KEYS

status=0
(cd "$scratch" && DORVEX_HEADLESS=1 DORVEX_SEED=3 DORVEX_KEYS=keys.txt "$binary" v 0 \
  > out.txt 2> err.txt) || status=$?
if [ "$status" -ne 0 ]; then
  echo "dorvex ended with $status:" >&2
  cat "$scratch/err.txt" >&2
  exit 1
fi
mkdir -p "$root/docs"
cp "$scratch/menu.png" "$root/docs/menu.png"
cp "$scratch/play.png" "$root/docs/play.png"
echo "wrote $root/docs/menu.png and $root/docs/play.png"
