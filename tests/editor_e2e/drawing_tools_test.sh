#!/usr/bin/env bash
# The drawing tools with the real editor in an X server of its own, by their keys: a rectangle
# drawn with R, its inside filled with F, a colour picked with I, a selection moved two cells
# with the arrow keys and laid down with Enter; Ctrl+S saves, and the scene holds exactly those lights.
# Usage: drawing_tools_test.sh EDITOR
set -euo pipefail

editor=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
export NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store" "$work/out"
chmod 700 "$work/runtime"

(cd "$work" && exec "$editor") >"$work/editor.log" 2>&1 &
track $!
window=$(find_window '^Nightglow$') || fail "no editor window"
window_geometry "$window"
cx=$win_x
cy=$((win_y + win_height - 330)) # the client area below the menu bar
grid_y=$((cy + 33))              # Image2 sits right below the toolbar
xdotool windowactivate --sync "$window"

at() { echo $((cx + 15 + 12 * $1)) $((grid_y + 15 + 12 * $2)); } # a light's centre on the screen
light_is() { pixel_is $(at "$1" "$2") "$3"; }
drag() { # column row column row
  xdotool mousemove --sync $(at "$1" "$2") mousedown 1 mousemove --sync $(at "$3" "$4") mouseup 1
}
click() { xdotool mousemove --sync $(at "$1" "$2") click 1; }

wait_for 60 light_is 0 0 "#000000" || fail "blank grid not drawn"

# A yellow ring from (2, 2) to (8, 6), its inside red.
xdotool key r
drag 2 2 8 6
wait_for 60 light_is 8 6 "#FFFF00" || fail "R did not draw the rectangle"
light_is 5 4 "#000000" || fail "the rectangle is filled"
xdotool mousemove --sync $((cx + 11 + 37)) $((cy + 307 + 5 + 6)) click 1 # red in the palette
xdotool key f
click 5 4
wait_for 60 light_is 7 5 "#FF0000" || fail "F did not fill the inside"
light_is 2 2 "#FFFF00" || fail "the fill reached the ring"

# Yellow picked from the ring, painted with the pencil at (20, 10).
xdotool key i
click 2 2
xdotool key p
click 20 10
wait_for 60 light_is 20 10 "#FFFF00" || fail "I did not pick the ring's yellow: $(pixel $(at 20 10))"

# The ring selected and moved two cells right.
xdotool key m
drag 2 2 8 6
xdotool key Right Right Return
wait_for 60 light_is 10 6 "#FFFF00" || fail "the selection did not move"
light_is 2 2 "#000000" || fail "the cells the selection left are not black"

xdotool key space ctrl+s # no file yet: Save asks where, as Save As does
dialog=$(find_window '^Save As$') || fail "no save dialog"
wait_for 60 sh -c "[ \"\$(xdotool getactivewindow)\" = $dialog ]" || fail "the save dialog never took the focus"
xdotool type --delay 20 "$work/out/drawn"
xdotool key Return

line=""
for ((c = 0; c < 41; c++)); do
  for ((r = 0; r < 20; r++)); do
    if ((c >= 4 && c <= 10 && r >= 2 && r <= 6)); then
      if ((c == 4 || c == 10 || r == 2 || r == 6)); then line+=C; else line+=D; fi
    elif ((c == 20 && r == 10)); then
      line+=C
    else
      line+=A
    fi
  done
done
printf '%s\r\n' "$line" >"$work/expected.ngq"
wait_for 60 cmp -s "$work/expected.ngq" "$work/out/drawn.ngq" ||
  fail "the saved scene differs: $(cmp "$work/expected.ngq" "$work/out/drawn.ngq" 2>&1)"
echo "PASS: R, F, I and a selection moved with the arrow keys make the scene saved"
