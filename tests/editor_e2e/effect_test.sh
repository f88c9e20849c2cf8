#!/usr/bin/env bash
# Tools > Effect… as a user meets it, in an X server of its own: Ctrl+Shift+B opens the dialog
# with the frame count ready to type, Return makes the frames, and the scene saved from the
# editor is the one nightglow-compose makes for the same effect.
# Usage: effect_test.sh EDITOR COMPOSE
set -euo pipefail

editor=$1
compose=$2
source "$(dirname "$0")/../support/x_session.sh"

active_is() { [ "$(xdotool getactivewindow)" = "$1" ]; }

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store"
chmod 700 "$work/runtime"
"$compose" effect plasma --frames 12 -o "$work/expected.ngq"

"$editor" >"$work/editor.log" 2>&1 &
track $!

window=$(find_window '^Nightglow$') || fail "no editor window"
wait_for 60 active_is "$window" || fail "the editor never took the focus"

xdotool key ctrl+shift+b
dialog=$(find_window '^Effect$') || fail "no effect dialog"
wait_for 60 active_is "$dialog" || fail "the effect dialog never took the focus"
xdotool type --delay 20 "12"
xdotool key Return
wait_for 60 active_is "$window" || fail "the dialog did not close"

xdotool key ctrl+shift+s
saver=$(find_window '^Save As$') || fail "no save dialog"
wait_for 60 active_is "$saver" || fail "the save dialog never took the focus"
xdotool type --delay 20 "$work/plasma"
xdotool key Return
wait_for 60 test -s "$work/plasma.ngq" || fail "the scene was not saved"
frames=$(grep -c . "$work/plasma.ngq")
[ "$frames" -eq 12 ] || fail "$frames frames saved, not 12"
[ "$(sed -n 7p "$work/plasma.ngq")" = "$(sed -n 7p "$work/expected.ngq")" ] || fail "frame 7 is not the composer's"
cmp -s "$work/expected.ngq" "$work/plasma.ngq" || fail "the saved scene is not the composer's"
echo "PASS: Ctrl+Shift+B made the 12 frames of plasma that nightglow-compose makes"
