#!/bin/sh
# Builds the player-register fuzz target with clang (libFuzzer, ASan, UBSan) and
# runs it for a bounded number of inputs from a small seed corpus.
set -eu
cd "$(dirname "$0")/.."
runs="${DORVEX_FUZZ_RUNS:-30000}"
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDORVEX_SANITIZE=ON -DDORVEX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null

# The key script parser (tools/run_fuzz.sh key_script): a plain script, a recording, nothing.
if [ "${1:-}" = key_script ]; then
  cmake --build build-fuzz --target fuzz_key_script -j "$(nproc 2>/dev/null || echo 2)"
  corpus=build-fuzz/fuzz-corpus-keys
  mkdir -p "$corpus"
  : > "$corpus/empty"
  printf 'Space 1 A n n Enter y Enter\nshot:m.png wait:500 [ Up Down ] char:59:39 # a comment\n' > "$corpus/plain"
  printf 'record:1\nseed:7\narg:v arg:0 arg:a%%20b\nfile:dorvex.dat:00ff\nfile:dorvex.cfg:none\nshot:x.raw\n@12? Space\n@40 a Up\n@41! Enter\n@41 end:SIGTERM\n' > "$corpus/recording"
  echo "== fuzzing the key script parser for $runs inputs"
  ASAN_OPTIONS=detect_leaks=0 build-fuzz/tools/fuzz_key_script -runs="$runs" -max_len=4096 "$corpus"
  exit 0
fi

cmake --build build-fuzz --target fuzz_players -j "$(nproc 2>/dev/null || echo 2)"
corpus=build-fuzz/fuzz-corpus
mkdir -p "$corpus"
# Seeds: empty, one record, two records and a stray byte, a record with a long name length.
: > "$corpus/empty"
printf '\020Ann             \000\000\004\000\000\000' > "$corpus/one"
printf '\020Ann             \000\000\004\000\000\000\020Bob             \001\000\005\000\003\000x' > "$corpus/two-and-a-byte"
printf '\377Zoe             \377\177\031\000\377\377' > "$corpus/long-name"
echo "== fuzzing the player register for $runs inputs"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/tools/fuzz_players -runs="$runs" "$corpus"
