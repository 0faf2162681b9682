#!/bin/sh
# DORVEX set-up on Debian 12: installs what is missing, builds, then plays or tests.
#   ./setup.sh play [game options]   build and start the game
#   ./setup.sh test                  build and run the whole test suite (also under sanitizers)
set -eu
cd "$(dirname "$0")"
mode="${1:-play}"
[ $# -gt 0 ] && shift

packages="build-essential cmake pkg-config libsdl2-dev libxmp-dev libpng-dev libgtest-dev libbenchmark-dev clang"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi

jobs="$(nproc 2>/dev/null || echo 2)"
build() { # build-dir extra-cmake-args...
  dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  play)
    build build
    home="${XDG_DATA_HOME:-$HOME/.local/share}/dorvex"
    mkdir -p "$home"
    cd "$home"
    exec "$OLDPWD/build/dorvex" "$@"
    ;;
  test)
    build build
    (cd build && ctest --output-on-failure -j "$jobs")
    echo "== the tests again under the address and undefined-behaviour sanitizers"
    build build-sanitize -DDORVEX_SANITIZE=ON
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs")
    if [ -x tools/run_fuzz.sh ]; then tools/run_fuzz.sh; fi
    ;;
  *)
    echo "usage: ./setup.sh play [options] | ./setup.sh test" >&2
    exit 2
    ;;
esac
