#!/usr/bin/env bash
# The editor's Text Banner and Import as a user meets them, in an X server of its own: Tools >
# Text Banner…, type a word, OK, and the banner's first frame shows; File > Import… an animated
# GIF made by ImageMagick, OK, and its first picture shows after the banner's frames.
# Usage: compose_test.sh EDITOR
set -euo pipefail

editor=$1
source "$(dirname "$0")/../support/x_session.sh"

active_is() { [ "$(xdotool getactivewindow)" = "$1" ]; }

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store"
chmod 700 "$work/runtime"
convert -size 82x40 xc:'#FF0000' xc:'#0000FF' -set delay 20 -loop 0 "$work/two.gif"

"$editor" >"$work/editor.log" 2>&1 &
track $!

window=$(find_window '^Nightglow$') || fail "no editor window"
window_geometry "$window"
client_x=$win_x
client_y=$((win_y + win_height - 330))
grid_y=33
centre() { # column row → the screen's x y of the light's centre
  echo $((client_x + 10 + 12 * $1 + 5)) $((client_y + grid_y + 10 + 12 * $2 + 5))
}
# shellcheck disable=SC2046 # two words, x and y
wait_for 60 pixel_is $(centre 0 0) "#000000" || fail "blank grid not drawn"
wait_for 60 active_is "$window" || fail "the editor never took the focus"

# Tools > Text Banner…: the text field has the focus; Return is OK.
xdotool key alt+t t
dialog=$(find_window '^Text Banner$') || fail "no banner dialog"
wait_for 60 active_is "$dialog" || fail "the banner dialog never took the focus"
xdotool type --delay 20 "HI"
xdotool key Return
# The first frame: H's left stem entering at the right edge, yellow on black.
# shellcheck disable=SC2046
wait_for 60 pixel_is $(centre 40 9) "#FFFF00" || fail "the banner's first frame does not show: $(pixel $(centre 40 9))"
# shellcheck disable=SC2046
pixel_is $(centre 0 9) "#000000" || fail "the banner's first frame shows more than its first column"

# File > Import…: the picture dialog, then how to import; the GIF's frames go at the end.
xdotool key alt+f i
picker=$(find_window '^Import$') || fail "no picture dialog"
wait_for 60 active_is "$picker" || fail "the picture dialog never took the focus"
xdotool type --delay 20 "$work/two.gif"
xdotool key Return
options=$(find_window '^Import two.gif$') || fail "no import dialog"
wait_for 60 active_is "$options" || fail "the import dialog never took the focus"
xdotool key Return
# shellcheck disable=SC2046
wait_for 60 pixel_is $(centre 0 0) "#FF0000" || fail "the GIF's first picture does not show: $(pixel $(centre 0 0))"
# shellcheck disable=SC2046
pixel_is $(centre 40 19) "#FF0000" || fail "the GIF's first picture does not fill the grid"
echo "PASS: a banner typed into the dialog and a GIF imported by the menu show in the grid"
