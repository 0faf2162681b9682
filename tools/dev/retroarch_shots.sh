#!/bin/sh
# Plays the libretro core in Debian's RetroArch on an Xvfb of its own and
# takes RetroArch's own screenshots: the title animation, and a floor reached
# with keys typed into RetroArch's window (xdotool), the keyboard going to the
# core (game focus on from the start).
#   tools/dev/retroarch_shots.sh BUILD-DIR OUT-DIR
# Needs retroarch, xvfb, xdotool and dbus (RetroArch's GameMode support
# aborts without a session bus, so it runs in one of its own). Writes OUT-DIR/title.png, OUT-DIR/floor.png
# and RetroArch's logs beside them.
set -eu
build="$(realpath "$1")"; out="$(mkdir -p "$2" && realpath "$2")"
core="$build/dorvex_libretro.so"
[ -f "$core" ] || { echo "no core at $core" >&2; exit 1; }
work="$(mktemp -d /tmp/dorvex-retroarch-XXXXXX)"
xvfb=""
cleanup() { [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/system" "$work/saves/dorvex" "$work/shots" "$work/config"
printf 'sound=\r\noff\r\n' > "$work/saves/dorvex/dorvex.cfg"
cat > "$work/retroarch.cfg" <<CFG
config_save_on_exit = "false"
gamemode_enable = "false"
system_directory = "$work/system"
savefile_directory = "$work/saves"
savestate_directory = "$work/saves"
screenshot_directory = "$work/shots"
rgui_config_directory = "$work/config"
content_history_directory = "$work/config"
playlist_directory = "$work/config"
log_dir = "$work/config"
libretro_info_path = "$build"
video_driver = "gl"
video_fullscreen = "false"
video_windowed_fullscreen = "false"
video_window_save_positions = "false"
video_scale = "1.0"
video_vsync = "false"
# No audio and no vsync on Xvfb: the content's own frame rate paces the run.
vrr_runloop_enable = "true"
audio_driver = "null"
audio_enable = "false"
input_driver = "x"
input_auto_game_focus = "1"
pause_nonactive = "false"
menu_driver = "rgui"
video_font_enable = "false"
notification_show_screenshot = "false"
CFG

Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:77
sleep 1

# The title animation, two seconds in.
dbus-run-session -- retroarch -c "$work/retroarch.cfg" -L "$core" --max-frames=120 --max-frames-ss \
  --max-frames-ss-path="$out/title.png" --log-file="$out/retroarch-title.log" -v >/dev/null 2>&1 || true

# A floor: the title ended, a name, yes, the start level, "1".
dbus-run-session -- retroarch -c "$work/retroarch.cfg" -L "$core" --max-frames=1500 --max-frames-ss \
  --max-frames-ss-path="$out/floor.png" --log-file="$out/retroarch-floor.log" -v >/dev/null 2>&1 &
ra=$!
sleep 4
window="$(xdotool search --onlyvisible --class retroarch | head -1)"
[ -n "$window" ] || { echo "no RetroArch window" >&2; exit 1; }
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key space
sleep 3  # the sound setting, the pictures, the name dialog fading in
for key in A m y Return y Return 1 Right Down Right; do
  xdotool key --delay 80 "$key"
  sleep 1
done
wait "$ra" || true
cp "$work/saves/dorvex/"* "$out/" 2>/dev/null || true
ls -l "$out"
