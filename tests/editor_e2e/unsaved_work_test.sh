#!/usr/bin/env bash
# Unsaved work of real editor processes: two editors keep a file each, and frames not yet
# settled survive SIGTERM, SIGHUP and the loss of the X server.
# Usage: unsaved_work_test.sh EDITOR
set -euo pipefail

editor=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
export NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store"
chmod 700 "$work/runtime"
kept_in="$work/state/nightglow"

# Starts an editor and waits for its blank grid; sets $pid, $window and the centre $lx $ly of
# light (0, 0).
start_editor() {
  (cd "$work" && exec "$editor") >>"$work/editor.log" 2>&1 &
  pid=$!
  track $pid
  window=$(find_window '^Nightglow$' --all --pid "$pid") || fail "no editor window"
  window_geometry "$window"
  lx=$((win_x + 15)) ly=$((win_y + win_height - 330 + 33 + 15))
  xdotool windowactivate --sync "$window"
  wait_for 60 pixel_is "$lx" "$ly" "#000000" || fail "blank grid not drawn"
}

# Adds $1 frames with Space; returns once the editor has handled them (a light painted after
# them shows).
add_frames() {
  local i
  xdotool windowactivate --sync "$window"
  for ((i = 0; i < $1; i++)); do xdotool key space; done
  xdotool mousemove --sync "$lx" "$ly" click 1
  wait_for 60 pixel_is "$lx" "$ly" "#FFFF00" || fail "the editor did not take the keys"
  xdotool mousemove --sync "$lx" "$ly" click 3 # black again for the next frames
  wait_for 60 pixel_is "$lx" "$ly" "#000000" || fail "the editor did not take the click"
}
own_file() { ls "$kept_in"/unsaved-*-"$1".ngq 2>/dev/null; }
frames_in() { wc -l <"$(own_file "$1")"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# --- Two editors, closed one after the other, keep a file each.
start_editor
a=$pid a_window=$window
add_frames 3
start_editor
b=$pid
add_frames 5
xdotool windowactivate --sync "$a_window" key ctrl+q
xdotool windowactivate --sync "$window" key ctrl+q
wait_for 60 ended "$a" && wait_for 60 ended "$b" || fail "the editors did not close"
[ "$(frames_in "$a")" = 3 ] && [ "$(frames_in "$b")" = 5 ] ||
  fail "two editors kept: $(wc -l "$kept_in"/*.ngq)"
rm "$kept_in"/*.ngq

# --- A signal ends the program only after the frames are kept, settled or not.
for signal in TERM HUP; do
  start_editor
  add_frames 4
  settled=no
  [ -z "$(own_file "$pid")" ] || settled=yes
  kill -s "$signal" "$pid"
  wait_for 60 ended "$pid" || fail "SIG$signal did not end the editor"
  [ "$(frames_in "$pid" 2>/dev/null)" = 4 ] || fail "SIG$signal: $(frames_in "$pid" 2>&1) frames kept"
  echo "SIG$signal: 4 frames kept (kept before the signal already: $settled)"
done

# --- The X server goes away: the program ends, the frames stay.
start_editor
add_frames 2
settled=no
[ -z "$(own_file "$pid")" ] || settled=yes
kill -KILL "$xvfb_pid"
wait_for 60 ended "$pid" || fail "the editor outlived its X server"
[ "$(frames_in "$pid" 2>/dev/null)" = 2 ] || fail "X server lost: $(frames_in "$pid" 2>&1) frames kept"
echo "X server lost: 2 frames kept (kept before already: $settled)"
echo "PASS: two editors keep a file each; SIGTERM, SIGHUP and a lost X server keep the frames"
