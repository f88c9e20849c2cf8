#!/usr/bin/env bash
# Pause on the real editor: Play, then K holds the frame on the grid and the frame number
# under it; K again goes on; Stop goes back to frame 1.
# Usage: pause_test.sh EDITOR
set -euo pipefail

editor=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store"
chmod 700 "$work/runtime"

# Eight frames: frame k lights cell (k − 1, 0) yellow, everything else black.
frames=8
for ((k = 0; k < frames; k++)); do
  line=$(printf 'A%.0s' $(seq 820))
  cell=$((k * 20)) # cells go down the columns, twenty to a column
  printf '%s\r\n' "${line:0:cell}C${line:cell+1}"
done >"$work/run.ngq"

(cd "$work" && exec "$editor" run.ngq) >"$work/editor.log" 2>&1 &
pid=$!
track "$pid"
window=$(find_window '^Nightglow$') || fail "no editor window"
window_geometry "$window"
client_x=$win_x
client_y=$((win_y + win_height - 330))
xdotool windowactivate --sync "$window"

# The frame on the grid: the one whose cell is lit, 0 for none (one look at the row of cells).
shown() {
  import -window root -crop "$((12 * frames))x1+$((client_x + 15))+$((client_y + 33 + 15))" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:]' '/#FFFF00/ && $1 % 12 == 0 { lit = $1 / 12 + 1 } END { print lit + 0 }'
}
# The status bar's frame number panel, as pixels.
label() { import -window root -crop "88x17+$((client_x + 197))+$((client_y + 330 - 23 + 3))" -depth 8 rgb:- | md5sum; }
frame_is() { [ "$(shown)" = "$1" ]; }
not_frame() { [ "$(shown)" != "$1" ]; }

wait_for 60 frame_is 1 || fail "the scene did not open on frame 1"
xdotool mousemove --sync $((client_x + 400)) $((client_y + 330 - 5)) # clear of the grid
xdotool mousemove --sync $((client_x + 272 + 11)) $((client_y + 3 + 11)) click 1 # Play
wait_for 60 not_frame 1 || fail "Play did not move on from frame 1"

xdotool key k
# Paused: the frame settles and stays, and so does the number under it.
settled() { [ "$(shown) $(label)" = "$(shown) $(label)" ]; }
wait_for 30 settled || fail "K did not pause"
first=$(shown)
first_label=$(label)
for ((i = 0; i < 10; i++)); do
  [ "$(shown)" = "$first" ] || fail "paused on frame $first, but frame $(shown) came"
  [ "$(label)" = "$first_label" ] || fail "the frame number changed while paused"
done
[ "$first" != 0 ] || fail "no frame on the grid while paused"

xdotool key k
wait_for 30 not_frame "$first" || fail "K did not resume"
xdotool mousemove --sync $((client_x + 295 + 11)) $((client_y + 3 + 11)) click 1 # Stop
wait_for 30 frame_is 1 || fail "Stop did not go back to frame 1"
echo "PASS: K held frame $first and its number through 10 looks, K went on, Stop went back to 1"
