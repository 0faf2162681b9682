#!/bin/sh
# The libFuzzer targets of the file loaders (clang, ASan, UBSan):
#   tools/fuzz/run_fuzz.sh            build every target, run each for a bounded number of inputs
#   tools/fuzz/run_fuzz.sh TARGET...  the same for the targets named (players, pictures, settings, key_script, music)
# DORVEX_FUZZ_RUNS (inputs; by default 30000, 5000 for the slower pictures, 1500 for music) or
# DORVEX_FUZZ_SECONDS bound each run.
# One line per target; the fuzzer's log goes to build-fuzz/fuzz-TARGET.log and
# only its tail is shown when the target fails.
set -eu
cd "$(dirname "$0")/../.."
all="players pictures settings key_script music"
targets="${*:-$all}"
bound() { # target
  if [ -n "${DORVEX_FUZZ_SECONDS:-}" ]; then echo "-max_total_time=$DORVEX_FUZZ_SECONDS"
  elif [ "$1" = pictures ]; then echo "-runs=${DORVEX_FUZZ_RUNS:-5000}"
  elif [ "$1" = music ]; then echo "-runs=${DORVEX_FUZZ_RUNS:-1500}"
  else echo "-runs=${DORVEX_FUZZ_RUNS:-30000}"; fi
}

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDORVEX_SANITIZE=ON -DDORVEX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
build_log=build-fuzz/fuzz-build.log
fuzz_names=""
for t in $all; do fuzz_names="$fuzz_names fuzz_$t"; done
if ! cmake --build build-fuzz --target $fuzz_names dorvex_data -j "$(nproc 2>/dev/null || echo 2)" >"$build_log" 2>&1; then
  echo "fuzz: the targets did not build"; tail -n 30 "$build_log"; exit 1
fi

# Seed corpora, small and made here: each shows the fuzzer its file's shape.
seed_players() {
  : > "$1/empty"
  printf '\020Ann             \000\000\004\000\000\000' > "$1/one"
  printf '\020Ann             \000\000\004\000\000\000\020Bob             \001\000\005\000\003\000x' > "$1/two-and-a-byte"
  printf '\377Zoe             \377\177\031\000\377\377' > "$1/long-name"
}
seed_pictures() {
  { printf '\012\000\024\000\000'; cat build-fuzz/data/dorvex.tek; } > "$1/bank"
  { printf '\000\000\000\000\002'; cat build-fuzz/data/dorvex.log; } > "$1/title"
  { printf '\366\377\340\001\001'; head -c 5206 build-fuzz/data/dorvex.log; } > "$1/one-title-picture"
  printf '\000\000\000\000\001\007\000\001\000' > "$1/a-block-that-claims-more"
}
seed_settings() {
  printf 'sound=\r\non\r\n' > "$1/on"
  printf 'sound=\r\noff\r\n' > "$1/off"
  printf 'sound=on' > "$1/one-line"
  printf '\r\non\032more\n' > "$1/ctrl-z"
}
seed_key_script() {  # a plain script, a recording, nothing
  : > "$1/empty"
  printf 'Space 1 A n n Enter y Enter\nshot:m.png wait:500 [ Up Down ] char:59:39 # a comment\n' > "$1/plain"
  printf 'record:1\nseed:7\narg:v arg:0 arg:a%%20b\nfile:dorvex.dat:00ff\nfile:dorvex.cfg:none\nshot:x.raw\n@12? Space\n@40 a Up\n@41! Enter\n@41 end:SIGTERM\n' > "$1/recording"
}
seed_music() {  # the game's module, and the smallest whole one: a song of one empty pattern
  cp build-fuzz/data/dorvex.mod "$1/dorvex.mod"
  { head -c 950 /dev/zero; printf '\001\177'; head -c 128 /dev/zero; printf 'M.K.'; head -c 1024 /dev/zero; } > "$1/empty-song"
}
# The largest input of each target: room for its file and a little more.
options() { # target
  case "$1" in
    players) echo "-max_len=8192" ;;    # 255 records and a tail
    pictures) echo "-max_len=110000" ;;  # the 21 pictures of dorvex.log
    music) echo "-max_len=100000" ;;     # the game's module
    *) echo "-max_len=4096" ;;
  esac
}

status=0
for t in $targets; do
  corpus="build-fuzz/fuzz-corpus-$t"
  log="build-fuzz/fuzz-$t.log"
  mkdir -p "$corpus"
  "seed_$t" "$corpus"
  if ASAN_OPTIONS=detect_leaks=0 "build-fuzz/tools/fuzz_$t" "$(bound "$t")" "$(options "$t")" "$corpus" >"$log" 2>&1; then
    echo "fuzz $t: clean, $(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 inputs in \2 s/p' "$log" | tail -1)"
  else
    echo "fuzz $t: FAILED (log: $log)"; tail -n 30 "$log"; status=1
  fi
done
exit $status
