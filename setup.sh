#!/bin/sh
# DORVEX set-up on Debian 12: installs what is missing, builds, then plays or tests.
#   ./setup.sh play [game options]   build the game alone (build-play/) and start it
#   ./setup.sh test                  build and run the whole test suite (build/, also under sanitizers)
#   ./setup.sh package               build the Debian source and binary packages in build-package/
#   ./setup.sh web                   build the browser version (build-web/site/) and serve it on 127.0.0.1
set -eu
cd "$(dirname "$0")"
mode="${1:-play}"
[ $# -gt 0 ] && shift

# What the game needs to build and run; the test command needs the rest as well.
play_packages="build-essential cmake pkg-config libsdl2-dev libxmp-dev libpng-dev libpulse-dev"  # libpulse: the window's own stream to the sound server
packages="$play_packages libgtest-dev libbenchmark-dev clang"
packages="$packages util-linux"  # setpriv: the file tests run as an ordinary player
packages="$packages chromium chromium-driver python3-selenium"  # the browser tests
packages="$packages firefox-esr webkit2gtk-driver pulseaudio"  # the same in Firefox and WebKitGTK (sound to a null sink)
packages="$packages ffmpeg xvfb xdotool"  # the video tool; a replay taken over in a real window
packages="$packages libx11-dev libxtst-dev libxdamage-dev openbox"  # the window's fullscreen test on Xvfb; the window benchmark
packages="$packages retroarch-dev"  # the libretro API header, for the libretro core
packages="$packages pulseaudio pulseaudio-utils"  # a real sound server for the window's sound tests (a null sink, parec)
package_packages="$play_packages dpkg-dev debhelper libx11-dev libgtest-dev git"  # debian/control's Build-Depends
# The browser version: emcc, and dpkg-dev for Debian's sources of the libraries it builds with it.
web_packages="$play_packages emscripten dpkg-dev"
packages="$packages emscripten nodejs"  # nodejs: the page's sound worklet is also tested on its own
packages="$packages dpkg-dev debhelper git lintian appstream desktop-file-utils man-db"  # the Debian packages and their checks

jobs="$(nproc 2>/dev/null || echo 2)"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# Another apt (a desktop's automatic updates, often just after boot) may hold
# the package locks: installs wait for dpkg's lock, the list update is retried.
apt_update() {
  for try in 1 2 3 4 5 6; do
    $sudo apt-get update -qq && return 0
    echo "apt-get update failed (another apt may hold its lock): trying again in 20 s ($try of 6)" >&2
    sleep 20
  done
  $sudo apt-get update -qq
}
install_missing() { # packages...
  missing=""
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  echo "Installing:$missing"
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 $missing
}

build() { # build-dir extra-cmake-args...
  dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The files of the source: every file git knows of (and new ones it does not
# ignore), or outside a clone every file but the build trees; debian/ apart.
source_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -co --exclude-standard
  else
    find . \( -name .git -o -name 'build*' -o -name out \) -prune -o \( -type f -o -type l \) -print | sed 's|^\./||'
  fi | grep -v '^debian/' | while IFS= read -r f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\n' "$f"; done | LC_ALL=C sort
}

# The Debian source package and the binary packages, built by dpkg-buildpackage
# in DIR (default build-package): the upstream tarball dorvex_<version>.orig.tar.xz
# made of this tree, debian/ beside it. SOURCE_DATE_EPOCH is the last commit's
# time (else the changelog's), so two builds of one commit are the same bytes.
# DEB_BUILD_OPTIONS passes through (nocheck: no tests, only what is installed).
# Prints the path of the .changes; the build's output is in DIR/build.log.
package_build() { # [DIR]
  out="${1:-build-package}"
  version=$(dpkg-parsechangelog -l debian/changelog -S Version)
  upstream=${version%-*}
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -l debian/changelog -S Timestamp)
  fi
  export SOURCE_DATE_EPOCH
  rm -rf "$out"
  mkdir -p "$out"
  source_files > "$out/source-files"
  tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=u+rw,go-w,go+r --transform="s|^|dorvex-$upstream/|" --files-from="$out/source-files" |
    xz -6 -T1 > "$out/dorvex_$upstream.orig.tar.xz"
  tar -xf "$out/dorvex_$upstream.orig.tar.xz" -C "$out"
  cp -R debian "$out/dorvex-$upstream/"
  if ! (cd "$out/dorvex-$upstream" && dpkg-buildpackage -us -uc -j"$jobs") > "$out/build.log" 2>&1; then
    tail -40 "$out/build.log" >&2
    echo "dpkg-buildpackage failed: $out/build.log" >&2
    return 1
  fi
  tail -8 "$out/build.log" >&2
  ls "$out"/dorvex_"$version"_*.changes
}

# The browser version: the native build's tools and data files, our libraries
# built with emcc from Debian's sources (cached), then the site in build-web/site.
web_build() {
  cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-play -j "$jobs" --target dorvex dorvex_data make_face
  prefix="$(tools/dev/build_web_deps.sh)"
  (. tools/dev/web_env.sh
   emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
     -DDORVEX_WEB_PREFIX="$prefix" -DDORVEX_NATIVE_BUILD="$PWD/build-play" >/dev/null
   cmake --build build-web -j "$jobs")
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
    install_missing $play_packages
    # The game and the tools that make its data files, nothing else; the same
    # optimised code as the test build, without its debug information.
    cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
    cmake --build build-play -j "$jobs" --target dorvex dorvex_data
    exec build-play/dorvex "$@"  # it plays in $XDG_DATA_HOME/dorvex
    ;;
  test)
    install_missing $packages
    # Each room of the tree includes only the rooms it may use.
    one_test "includes: each room uses only what it may" /usr/bin/python3 tools/dev/check_includes.py
    build build
    ctest_suite build
    echo "== the tests again under the address and undefined-behaviour sanitizers"
    build build-sanitize -DDORVEX_SANITIZE=ON
    ctest_suite build-sanitize ASAN_OPTIONS=detect_leaks=0
    # Each fuzz target counts as one test, bounded in inputs (tools/fuzz/run_fuzz.sh).
    for target in players pictures settings key_script music; do
      one_test "fuzz: $target" tools/fuzz/run_fuzz.sh "$target"
    done
    one_test "web: touch keypad" /usr/bin/python3 tests/hosts/web/test_keypad.py
    one_test "web: the site's server" /usr/bin/python3 tests/hosts/web/test_server.py
    echo "== the browser version in headless Chromium, Firefox and WebKitGTK"
    if web_build; then
      # Every browser test in each engine. Those that keep no real time run
      # side by side, a few at a time; the rest one at a time, as they want the
      # machine to themselves.
      results=build-web/browser-results
      rm -rf "$results"
      lanes=$((jobs < 6 ? jobs : 6))
      side_by_side=""; alone=""
      for engine in chromium firefox webkit; do
        for t in replays start typed_keys persistence touch_game fit_view offline gamepad players; do
          side_by_side="$side_by_side $engine:$t"
        done
        [ "$engine" = chromium ] || side_by_side="$side_by_side $engine:keypad"
        for t in frames waits sound levels sound_pace; do
          [ "$engine:$t" = webkit:sound_pace ] || alone="$alone $engine:$t"
        done
      done
      echo "web (webkit): sound_pace not run: WebKitGTK composited in software GL falls behind real time here"
      DORVEX_SITE=build-web/site DORVEX_NATIVE=build /usr/bin/python3 tests/hosts/web/run_suite.py "$results" "$lanes" $side_by_side || :
      DORVEX_SITE=build-web/site DORVEX_NATIVE=build /usr/bin/python3 tests/hosts/web/run_suite.py "$results" 1 $alone || :
      for outcome in "$results"/*.passed "$results"/*.failed; do
        [ -e "$outcome" ] || continue
        name=$(basename "${outcome%.*}")
        case "$outcome" in
          *.passed) tally 1 0 ;;
          *) tally 0 1; echo "FAILED: web (${name%%-*}): ${name#*-}"; cat "$results/$name.log" ;;
        esac
      done
    else
      echo "FAILED: the browser version was not built"; tally 0 1
    fi
    echo "== the Debian package (its tests are the ones above: built without them)"
    if changes=$(DEB_BUILD_OPTIONS=nocheck package_build); then
      for check in lintian metainfo files copyright run player manual; do
        one_test "package: $check" tools/dev/check_package.sh "$check" "$changes"
      done
      # A second build, elsewhere, of the same tree: the same bytes.
      if again=$(DEB_BUILD_OPTIONS=nocheck package_build build-package-again); then
        one_test "package: reproducible" tools/dev/check_package.sh same "$changes" "$again"
      else
        echo "FAILED: the second package build"; tally 0 1
      fi
    else
      echo "FAILED: the Debian package was not built"; tally 0 1
    fi
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
  package)
    install_missing $package_packages
    changes=$(package_build)
    dir=$(dirname "$changes")
    echo "Built the source package $(ls "$dir"/*.dsc) and the packages of $changes:"
    ls "$dir"/*.deb
    echo "Install the game with: ${sudo:+sudo }apt install ./$(ls "$dir"/dorvex_*.deb | grep -v dbgsym)"
    ;;
  web)
    install_missing $web_packages
    web_build
    # gzip, validators from the contents, long key scripts in the query
    exec /usr/bin/python3 hosts/web/serve.py build-web/site "${DORVEX_WEB_PORT:-8080}"
    ;;
  *)
    echo "usage: ./setup.sh play [options] | ./setup.sh test | ./setup.sh package | ./setup.sh web" >&2
    exit 2
    ;;
esac
