#!/bin/sh
# Builds libxmp, zlib and libpng with emcc from Debian's source packages into
# one prefix for the browser build, and prints that prefix's path.
#   tools/dev/build_web_deps.sh
# The prefix is cached, keyed on the source versions and the compiler, in
# $DORVEX_WEB_DEPS (default ~/.cache/dorvex/web-deps); a second run only prints it.
# Needs dpkg-dev and emscripten, and a deb-src entry for apt (added when missing).
set -eu

cache="${DORVEX_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/dorvex/web-deps}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

. "$(dirname "$0")/web_env.sh"

# apt-get source needs a deb-src line: the same archive as the binary one.
ensure_deb_src() {
  if apt-get source --print-uris libxmp >/dev/null 2>&1; then return; fi
  binary=/etc/apt/sources.list.d/debian.sources
  if [ -f "$binary" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$binary" | $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    echo "deb-src http://deb.debian.org/debian bookworm main" | $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  $sudo apt-get update -qq
}

# The release's own sources (the security archive's may be missing on a mirror).
sources="libxmp/bookworm zlib/bookworm libpng1.6/bookworm"

ensure_deb_src
# The cache key: the source packages' .dsc names (name and version) and the compiler.
dscs="$(apt-get source --print-uris -qq $sources | grep -o "[^/' ]*\.dsc'" | tr -d "'" | sed 's/\.dsc$//; s/%2b/+/g' | tr '\n' '-')"
[ -n "$dscs" ] || { echo "apt-get source finds no libxmp, zlib, libpng1.6" >&2; exit 1; }
key="${dscs}emcc$(emcc -dumpversion)-r2"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another build of the same machine may be making it
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

work="$(mktemp -d "$cache/work.XXXXXX")"
stage="$work/prefix"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 6 ] && jobs=6
log="$work/build.log"
ok=""
trap 'if [ -z "$ok" ]; then tail -40 "$log" >&4; echo "building the browser libraries failed (log above)" >&4; fi; rm -rf "$work"' EXIT
exec 3>&1 4>&2 >"$log" 2>&1

cd "$work"
apt-get source -qq $sources

cd "$work"/libxmp-*/
# The game plays one module of its own, a 4-channel MOD: of the player's many
# loaders only that one is linked, which keeps about 100 KB out of the page.
sed -i '/^\t&libxmp_loader_/{/&libxmp_loader_mod,/!d}' src/format.c
grep -q '&libxmp_loader_mod,' src/format.c
emconfigure ./configure --prefix="$stage" --disable-shared --enable-static \
  --disable-depackers --disable-prowizard
emmake make -j"$jobs"
emmake make install

cd "$work"/zlib-*/
CHOST="" emconfigure ./configure --prefix="$stage" --static
emmake make -j"$jobs" libz.a
emmake make install

cd "$work"/libpng1.6-*/
emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$stage/lib/libz.a" -DZLIB_INCLUDE_DIR="$stage/include"
cmake --build build -j"$jobs"
cmake --install build

rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
ok=1
echo "$prefix" >&3
