#!/bin/sh
# Plays the same key scripts with two builds of dorvex, headless, and compares
# everything a run leaves behind byte for byte: the trace, the WAV, the shots
# (PNG and raw dumps), the player register and the exit status. Each run plays
# in its own directory (DORVEX_DIR=.), whatever the environment says.
#   tools/dev/compare_runs.sh OLD/dorvex NEW/dorvex [SCRATCH]
# Prints one line per script and ends non-zero if any run differs.
set -u
old="$(realpath "$1")"; new="$(realpath "$2")"
scratch="${3:-$(mktemp -d /tmp/dorvex-compare-XXXXXX)}"
mkdir -p "$scratch"

# name | game options | dorvex.cfg (none: the sound question) | keys
scripts() {
  cat <<'SCRIPTS'
first-run|v 0|none|Space 1 A n n a Enter y Enter shot:menu.png 1 wait:500 Right Down Right shot:floor.raw Down Left F3 F3 shot:scheme.png Esc y Enter Ctrl-L shot:list.png Esc 5
music-game|e|on|Space B o b Enter y Enter 1 Right Right Down Down Left Up F1 shot:help.png Esc F2 Right Down shot:play.png Esc y Enter 4 3 shot:menuhelp.png Esc 5
fixed-floor|h v 1|off|Space C a t Enter y Enter 1 Down Down Down Right Right Right Home End PgUp PgDn 5 6 4 8 2 F3 shot:floor.png Esc n Right Esc y Enter 2 D o g Enter y Enter 5
idle|v 2|off|Space E v e Enter y Enter wait:20000 shot:idle.png 1 wait:15000 Right F3 wait:5000 shot:idle-game.raw Esc y Enter 5
SCRIPTS
}

run() { # dorvex dir name options cfg keys
  dir="$2"; rm -rf "$dir"; mkdir -p "$dir"
  [ "$5" = none ] || printf 'sound=\r\n%s\r\n' "$5" > "$dir/dorvex.cfg"
  printf '%s\n' "$6" > "$dir/keys.txt"
  # shellcheck disable=SC2086
  (cd "$dir" && DORVEX_DIR=. DORVEX_HEADLESS=1 DORVEX_SEED=7 DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt \
     DORVEX_WAV=sound.wav DORVEX_RECORD=run.keys "$1" $4 >stdout.txt 2>stderr.txt; echo $? > status.txt)
}

differ=0
scripts | while IFS='|' read -r name options cfg keys; do
  run "$old" "$scratch/old/$name" "$name" "$options" "$cfg" "$keys"
  run "$new" "$scratch/new/$name" "$name" "$options" "$cfg" "$keys"
  if diff -r "$scratch/old/$name" "$scratch/new/$name" >/dev/null; then
    echo "same: $name ($(ls "$scratch/new/$name" | wc -l) files, exit $(cat "$scratch/new/$name/status.txt"), $(wc -l < "$scratch/new/$name/trace.txt") trace lines)"
  else
    echo "DIFFERENT: $name"; diff -rq "$scratch/old/$name" "$scratch/new/$name"; differ=1
  fi
  # The recording replayed by the new build gives the same trace again.
  rdir="$scratch/replay/$name"; rm -rf "$rdir"; mkdir -p "$rdir"
  (cd "$rdir" && DORVEX_DIR=. DORVEX_HEADLESS=1 DORVEX_KEYS="$scratch/new/$name/run.keys" DORVEX_TRACE=trace.txt \
     DORVEX_WAV=sound.wav "$new" >/dev/null 2>&1)
  if cmp -s "$rdir/trace.txt" "$scratch/new/$name/trace.txt" && cmp -s "$rdir/sound.wav" "$scratch/new/$name/sound.wav"; then
    echo "same: $name replayed from its recording"
  else
    echo "DIFFERENT: $name replayed from its recording"; differ=1
  fi
  [ "$differ" -eq 0 ] || exit 1
done
