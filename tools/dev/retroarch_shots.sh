#!/bin/sh
# Plays the libretro core in Debian's RetroArch on an Xvfb of its own and
# takes RetroArch's own screenshots: the title animation, a floor reached
# with keys typed into RetroArch's window (xdotool), the keyboard going to the
# core (game focus on from the start), and a state saved on a floor and loaded
# after moves, through RetroArch's network commands.
#   tools/dev/retroarch_shots.sh BUILD-DIR OUT-DIR
# Needs retroarch, xvfb, xdotool and dbus (RetroArch's GameMode support
# aborts without a session bus, so it runs in one of its own). Writes
# OUT-DIR/title.png, floor.png, state-saved.png (RetroArch's screenshot as the
# state is saved), state-moved.png (after three moves), state-loaded.png (the
# state loaded after them), and
# RetroArch's logs beside them. RetroArch's home and configuration folders are
# in a work directory of its own, removed at the end.
set -eu
build="$(realpath "$1")"; out="$(mkdir -p "$2" && realpath "$2")"
core="$build/dorvex_libretro.so"
[ -f "$core" ] || { echo "no core at $core" >&2; exit 1; }
work="$(mktemp -d /tmp/dorvex-retroarch-XXXXXX)"
# RetroArch makes ~/.config/retroarch and its folders even when given a
# configuration file: here they go in the work directory.
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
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
libretro_directory = "$build"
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
core_options_path = "$work/config/core-options.cfg"
network_cmd_enable = "true"
network_cmd_port = "55377"
savestate_auto_index = "false"
state_slot = "0"
CFG
# The idle animation off, so that a floor stands still between two screenshots.
echo 'dorvex_idle = "off"' > "$work/config/core-options.cfg"

Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:77
for i in $(seq 50); do  # a busy machine's Xvfb may take a few seconds
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.2
done

# The title animation, two seconds in.
dbus-run-session -- retroarch -c "$work/retroarch.cfg" -L "$core" --max-frames=120 --max-frames-ss \
  --max-frames-ss-path="$out/title.png" --log-file="$out/retroarch-title.log" -v >/dev/null 2>&1 || true

# Types the keys into RetroArch's window, a second apart.
type_keys() {
  window="$(xdotool search --onlyvisible --class retroarch | head -1)"
  [ -n "$window" ] || { echo "no RetroArch window" >&2; exit 1; }
  xdotool windowfocus "$window" 2>/dev/null || true
  for key in "$@"; do
    xdotool key --delay 80 "$key"
    sleep 1
  done
}
to_floor() {  # the title ended, the sound setting, the pictures, a name, yes, the start level, "1"
  sleep 4
  type_keys space
  sleep 3
  type_keys A m y Return y Return 1 "$@"
}
# A network command to RetroArch (what retroarch --command sends; that needs a
# session bus of its own too): one UDP datagram to the loopback port.
command() {
  /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(sys.argv[1].encode(), ("127.0.0.1", 55377))' "$1"
  sleep 2
}
# RetroArch's screenshot of the moment, as OUT-DIR/NAME.
screenshot() {
  rm -f "$work/shots/"*.png
  command SCREENSHOT
  cp "$work/shots/"*.png "$out/$1" 2>/dev/null || echo "no screenshot for $1" >&2
}

# A floor.
dbus-run-session -- retroarch -c "$work/retroarch.cfg" -L "$core" --max-frames=1500 --max-frames-ss \
  --max-frames-ss-path="$out/floor.png" --log-file="$out/retroarch-floor.log" -v >/dev/null 2>&1 &
ra=$!
to_floor Right Down Right
wait "$ra" || true
cp "$work/saves/dorvex/"* "$out/" 2>/dev/null || true

# A state: saved on a floor, the figure moved on, the state loaded.
find "$work/saves/dorvex" -type f ! -name dorvex.cfg -delete
dbus-run-session -- retroarch -c "$work/retroarch.cfg" -L "$core" --max-frames=2400 --max-frames-ss \
  --max-frames-ss-path="$out/state-loaded.png" --log-file="$out/retroarch-state.log" -v >"$out/retroarch-state.out" 2>&1 &
ra=$!
to_floor Right Down
command SAVE_STATE
screenshot state-saved.png
type_keys Right Right Down
screenshot state-moved.png
command LOAD_STATE
wait "$ra" || true
ls -l "$work/saves/"* > "$out/saves.txt" 2>&1 || true
ls -l "$out"
