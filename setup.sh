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

# The test command's tally: every suite adds what it passed and failed, and the
# run ends with one line counting them all.
passed=0
failed=0
tally() { # passed failed
  passed=$((passed + $1))
  failed=$((failed + $2))
}
# A CTest suite in a build directory: each test counts.
ctest_suite() { # build-dir [env assignments...]
  dir="$1"; shift
  log="$dir/ctest-summary.log"
  if (cd "$dir" && env "$@" ctest --output-on-failure -j "$jobs") >"$log" 2>&1; then :; fi
  cat "$log"
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  if [ -z "$total" ]; then tally 0 1; return; fi  # the suite did not run at all
  tally $((total - bad)) "$bad"
}
# One command that counts as one test.
one_test() { # name command...
  name="$1"; shift
  if "$@"; then tally 1 0; else echo "FAILED: $name"; tally 0 1; fi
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
    ctest_suite build
    echo "== the tests again under the address and undefined-behaviour sanitizers"
    build build-sanitize -DDORVEX_SANITIZE=ON
    ctest_suite build-sanitize ASAN_OPTIONS=detect_leaks=0
    if [ -x tools/run_fuzz.sh ]; then one_test "fuzz: player register" tools/run_fuzz.sh; fi
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
  *)
    echo "usage: ./setup.sh play [options] | ./setup.sh test" >&2
    exit 2
    ;;
esac
