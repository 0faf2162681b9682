#!/bin/sh
# Makes the README's two screenshots with the headless game: the main menu
# (docs/menu.png) and a game a few steps in (docs/play.png).
# Usage: tools/readme_shots.sh [path of the built dorvex]   (default: build/dorvex)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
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
wait:500 Right Right Right Down Left Left Left Down Right Right Right Down
Left Left Left Up Right Right Up Left Left Down Right Right Down Right Up Up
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
