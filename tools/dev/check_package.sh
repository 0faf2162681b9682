#!/bin/sh
# Checks of the Debian packages, one per call (./setup.sh test runs each), given
# the .changes that dpkg-buildpackage wrote (./setup.sh package):
#   tools/dev/check_package.sh lintian   CHANGES   lintian --pedantic finds no error or warning
#   tools/dev/check_package.sh metainfo  CHANGES   AppStream and the desktop entry validate
#   tools/dev/check_package.sh files     CHANGES   the game's package holds exactly package/files.txt
#   tools/dev/check_package.sh copyright CHANGES   the copyright file names every library the programs link
#   tools/dev/check_package.sh run       CHANGES   unpacked in a scratch root, the game plays a key script
#   tools/dev/check_package.sh player    CHANGES   a new player's windowed runs from /, ~ and /tmp keep files in ~/.local/share/dorvex
#   tools/dev/check_package.sh manual    CHANGES   the manual page reads without warnings
#   tools/dev/check_package.sh same      CHANGES OTHER   two builds made the same source and packages
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$1"
changes="$2"
[ -f "$changes" ] || { echo "no .changes at $changes" >&2; exit 1; }
dir=$(dirname "$changes")
deb=$(ls "$dir"/dorvex_*.deb)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unpack() { dpkg-deb -x "$deb" "$scratch/root"; }

# What lintian asks for that needs a public site: the Homepage field, and the
# Debian bug (ITP) a first upload closes, filed for a package one can fetch.
needs_public_site="no-homepage-field,initial-upload-closes-no-bugs"

case "$check" in
  lintian)
    lintian --pedantic --fail-on error,warning --suppress-tags "$needs_public_site" "$changes"
    ;;
  metainfo)
    unpack
    appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/org.dorvex.Dorvex.metainfo.xml"
    desktop-file-validate "$scratch/root/usr/share/applications/org.dorvex.Dorvex.desktop"
    ;;
  files)
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | LC_ALL=C sort > "$scratch/files"
    diff -u "$root/package/files.txt" "$scratch/files"
    ;;
  copyright)
    # Both ways: every library the installed programs need is named, and no other.
    unpack
    for program in "$scratch"/root/usr/games/*; do objdump -p "$program"; done |
      awk '$1 == "NEEDED" {print $2}' | LC_ALL=C sort -u > "$scratch/needed"
    grep -oE '(lib|ld-)[A-Za-z0-9_.+-]*\.so\.[0-9]+(\.[0-9]+)*' "$scratch/root/usr/share/doc/dorvex/copyright" | LC_ALL=C sort -u > "$scratch/named"
    [ -s "$scratch/needed" ] || { echo "objdump found no libraries" >&2; exit 1; }
    diff -u --label 'the copyright file names' --label 'the programs link (objdump -p)' "$scratch/named" "$scratch/needed"
    cmp "$root/debian/copyright" "$root/package/copyright" || { echo "debian/copyright differs from package/copyright" >&2; exit 1; }
    ;;
  run)
    # The installed game finds its data beside itself (usr/share/dorvex) and
    # plays from the first run to the quit item in the directory it was started in.
    unpack
    mkdir "$scratch/play"
    cd "$scratch/play"
    printf 'Space 0 A n n Enter y x 1 Right Esc y x 5\n' > keys.txt
    DORVEX_HEADLESS=1 DORVEX_SEED=1 DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt \
      "$scratch/root/usr/games/dorvex" > out.txt 2> err.txt || { cat err.txt >&2; exit 1; }
    grep -q ' Exit 0$' trace.txt
    players=$(ls | grep -ix dorvex.dat) || { echo "the player file was not saved" >&2; exit 1; }
    [ "$(wc -c < "$players")" -eq 23 ] || { echo "the player file is not one record" >&2; exit 1; }
    ;;
  player)
    # A new player's runs in a window (Xvfb, keys typed with xdotool), started
    # from /, from the home and from /tmp: the first run's sound question, a new
    # player and the quit item; the files land in ~/.local/share/dorvex alone.
    # Run as root, the player is a spare uid that owns nothing else.
    unpack
    chmod 755 "$scratch"
    uid=$(id -u)
    [ "$uid" -ne 0 ] || uid=54329
    as_player() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=$uid --regid=$uid --clear-groups "$@"; else "$@"; fi; }
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
    for i in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    display=":$(cat "$scratch/display")"
    for start in / home /tmp; do
      home="$scratch/home-$(echo "$start" | tr -d /)"
      mkdir -p "$home" && chown $uid "$home"
      [ "$start" = home ] && start="$home"
      touch "$scratch/before"
      (cd "$start" && as_player env -i HOME="$home" DISPLAY="$display" SDL_AUDIODRIVER=dummy PATH=/usr/bin:/bin \
        "$scratch/root/usr/games/dorvex" e > "$scratch/out.txt" 2>&1) &
      game=$!
      DISPLAY="$display" xdotool search --sync --name DORVEX windowfocus --sync > /dev/null 2>&1
      for key in space 0 A n n Return y x 5; do sleep 0.7; DISPLAY="$display" xdotool key $key; done
      status=0
      wait $game || status=$?
      [ "$status" -eq 0 ] || { cat "$scratch/out.txt" >&2; echo "started in $start the game ended with $status" >&2; exit 1; }
      left=$(find "$start" -maxdepth 1 -newer "$scratch/before" -user $uid)
      [ "$start" = "$home" ] || [ -z "$left" ] || { echo "the game left in $start: $left" >&2; exit 1; }
      made=$(cd "$home" && find . -mindepth 1 | sort | tr '\n' ' ')
      [ "$made" = "./.local ./.local/share ./.local/share/dorvex ./.local/share/dorvex/DORVEX.dat ./.local/share/dorvex/dorvex.cfg " ] ||
        { echo "started in $start the home holds: $made" >&2; exit 1; }
      echo "started in $start: $(cd "$home" && ls -l .local/share/dorvex | tail -n +2 | awk '{print $1, $3, $5, $9}' | tr '\n' ';')"
    done
    ;;
  manual)
    unpack
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man6/dorvex.6.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
    ;;
  same)
    other=$(dirname "$3")
    for d in "$dir" "$other"; do
      (cd "$d" && sha256sum *.deb *.dsc *.tar.xz) > "$scratch/$(basename "$d").sha256"
    done
    diff -u "$scratch/$(basename "$dir").sha256" "$scratch/$(basename "$other").sha256"
    cat "$scratch/$(basename "$dir").sha256"
    ;;
  *)
    echo "usage: tools/dev/check_package.sh lintian|metainfo|files|copyright|run|manual CHANGES" >&2
    echo "       tools/dev/check_package.sh same CHANGES OTHER-CHANGES" >&2
    exit 2
    ;;
esac
