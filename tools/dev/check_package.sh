#!/bin/sh
# Checks of the Debian package, one per call (./setup.sh test runs each):
#   tools/dev/check_package.sh lintian  DEB   lintian finds no error or warning
#   tools/dev/check_package.sh metainfo DEB   AppStream and the desktop entry validate
#   tools/dev/check_package.sh files    DEB   the package holds exactly package/files.txt
#   tools/dev/check_package.sh run      DEB   unpacked in a scratch root, the game plays a key script
#   tools/dev/check_package.sh manual   DEB   the manual page reads without warnings
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$1"
deb="$2"
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unpack() { dpkg-deb -x "$deb" "$scratch/root"; }

case "$check" in
  lintian)
    lintian --fail-on error,warning "$deb"
    ;;
  metainfo)
    unpack
    appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/org.dorvex.Dorvex.metainfo.xml"
    desktop-file-validate "$scratch/root/usr/share/applications/org.dorvex.Dorvex.desktop"
    ;;
  files)
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort > "$scratch/files"
    diff -u "$root/package/files.txt" "$scratch/files"
    ;;
  run)
    # The installed game finds its data beside itself (usr/share/dorvex) and
    # plays from the first run to the quit item.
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
  manual)
    unpack
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man6/dorvex.6.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
    ;;
  *)
    echo "usage: tools/dev/check_package.sh lintian|metainfo|files|run|manual DEB" >&2
    exit 2
    ;;
esac
