#!/bin/sh
# Checks of the Debian packages, one per call (./setup.sh test runs each), given
# the .changes that dpkg-buildpackage wrote (./setup.sh package):
#   tools/dev/check_package.sh lintian   CHANGES   lintian --pedantic finds no error or warning
#   tools/dev/check_package.sh metainfo  CHANGES   AppStream and the desktop entry validate
#   tools/dev/check_package.sh files     CHANGES   the game's package holds exactly package/files.txt
#   tools/dev/check_package.sh copyright CHANGES   the copyright file names every library the programs link
#   tools/dev/check_package.sh run       CHANGES   unpacked in a scratch root, the game plays a key script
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
