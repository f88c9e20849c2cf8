#!/usr/bin/env bash
# The editor as a user meets it: in an X server of its own, driven with xdotool. Paints a
# few cells, keeps them as frames with Space, saves through the real file dialog, compares
# the saved bytes with the scene expected, then closes the window while it plays.
# Usage: run_e2e.sh EDITOR WM_CLOSE
set -euo pipefail

editor=$1
wm_close=$2
source "$(dirname "$0")/../support/x_session.sh"

click() { # x y button, in client-area coordinates
  xdotool mousemove --sync $((client_x + $1)) $((client_y + $2)) click "$3"
}

# The window manager gives a new dialog the focus, as on a desktop.
start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store" "$work/out"
chmod 700 "$work/runtime"

"$editor" >"$work/editor.log" 2>&1 &
editor_pid=$!
track "$editor_pid"

window=$(find_window '^Nightglow$') || fail "no editor window"
# xwininfo gives the client's absolute place; xdotool's geometry is off by the frame under a
# reparenting window manager.
window_geometry "$window"
# The client area is the 523 × 330 below the menu bar; the window opens at that size.
[ "$win_width" -eq 523 ] || fail "window width $win_width"
client_x=$win_x
client_y=$((win_y + win_height - 330))
grid_y=33 # Image2 sits right below the toolbar

# The first activation draws the blank grid: the ring of cell (0, 0) turns silver.
wait_for 60 pixel_is $((client_x + 15)) $((client_y + grid_y + 10)) "#C0C0C0" || fail "blank grid not drawn"
pixel_is $((client_x + 11 + 20)) $((client_y + 312 + 6)) "#FFFF00" || fail "palette strip not drawn"

# Frame 1: cell (0, 0) yellow. Frame 2: cell (1, 0) red too. Frame 3: cell (0, 0) black again.
click 15 $((grid_y + 15)) 1
xdotool key space
click $((11 + 37)) $((312 + 6)) 1 # the red swatch of the palette strip
click 27 $((grid_y + 15)) 1
xdotool key shift+space
click 15 $((grid_y + 15)) 3
xdotool key space
wait_for 60 pixel_is $((client_x + 27)) $((client_y + grid_y + 15)) "#FF0000" || fail "cell (1, 0) not painted red"

blank=$(printf 'A%.0s' $(seq 820))
set_cell() { # line index letter
  local line=$1
  printf '%s' "${line:0:$2}$3${line:$(($2 + 1))}"
}
frame1=$(set_cell "$blank" 0 C)
frame2=$(set_cell "$frame1" 20 D)
frame3=$(set_cell "$blank" 20 D)
printf '%s\r\n%s\r\n%s\r\n' "$frame1" "$frame2" "$frame3" >"$work/expected.ngq"

# Save As through the toolbar's Save button and the real dialog; the name gets ".ngq".
click $((50 + 11)) 14 1
dialog=$(find_window '^Save As$') || fail "no save dialog"
wait_for 60 sh -c "[ \"\$(xdotool getactivewindow)\" = $dialog ]" || fail "the save dialog never took the focus"
xdotool type --delay 20 "$work/out/scene"
xdotool key Return
wait_for 60 cmp -s "$work/expected.ngq" "$work/out/scene.ngq" ||
  fail "saved scene differs from the expected bytes: $(od -c "$work/out/scene.ngq" 2>&1 | head -3)"

# Closing the window while it plays ends the program after the current pass.
click $((272 + 11)) 14 1
# Frames 1 and 2 light cell (0, 0), which the last frame left black: playback is running.
wait_for 60 pixel_is $((client_x + 15)) $((client_y + grid_y + 15)) "#FFFF00" || fail "playback shows no frame"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during playback"
"$wm_close" "$window" || fail "could not ask the window to close"
wait_for 60 sh -c "! kill -0 $editor_pid 2>/dev/null" || fail "the editor did not end after its window closed"
status=0
wait "$editor_pid" || status=$?
[ "$status" -eq 0 ] || fail "the editor ended with status $status"
echo "PASS: 3 frames saved as $(wc -c <"$work/expected.ngq") bytes, editor closed during playback"
