#!/usr/bin/env bash
# Send to Lights on the real editor, with a listener on 127.0.0.1 as the lights: the address is
# given in Tools > Live Output…, Ctrl+L starts sending, and the listener sees the picture, a
# light painted and the frames Play shows; once Ctrl+L stops it, nothing the window shows goes
# out. A port nobody listens on turns the status bar's lamp red.
# Usage: live_output_test.sh EDITOR
set -euo pipefail

editor=$(realpath "$1")
here=$(dirname "$0")
listener=$here/../saver_e2e/lights_listener.py
source "$here/../support/x_session.sh"

start_x --wm
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
export NIGHTGLOW_REGISTRY="$work/store/registry.reg"
mkdir -p "$work/runtime" "$work/store"
chmod 700 "$work/runtime"

# Three frames lighting cell 0 (column 0, row 0) yellow, red and blue; everything else black.
blank=$(printf 'A%.0s' $(seq 819))
printf '%s\r\n' "C$blank" "D$blank" "E$blank" >"$work/scene.ngq"

python3 "$listener" listen "$work/lights.packets" >"$work/lights.port" &
track $!
wait_for 30 test -s "$work/lights.port" || fail "the listener did not start"
port=$(cat "$work/lights.port")

"$editor" "$work/scene.ngq" >"$work/editor.log" 2>&1 &
track $!
window=$(find_window '^Nightglow$') || fail "no editor window"
window_geometry "$window"
client_x=$win_x client_y=$((win_y + win_height - 330))
grid_y=33
lamp_x=$((client_x + 365 + 4)) lamp_y=$((client_y + 307 + 3 + 4 + 4)) # the status bar's lamp
cell() { echo $((client_x + 10 + 12 * $1 + 5)) $((client_y + grid_y + 10 + 12 * $2 + 5)); }
wait_for 60 pixel_is $(cell 0 0) "#FFFF00" || fail "frame 1 not shown"

# Frames the listener got, as frame lines. grep reads them all (no -q): a reader that stops early
# would fail the pipe.
frames() { python3 "$listener" lines "$work/lights.packets" 2>/dev/null; }
seen() { frames | grep "$1" >/dev/null; }
# The dialog takes the address typed over whatever its target field held; Return is OK.
give_target() {
  xdotool windowactivate --sync "$window" key alt+t l
  find_window '^Live Output$' >/dev/null || fail "no Live Output dialog"
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_for 60 sh -c '! xdotool search --onlyvisible --name "^Live Output$" >/dev/null 2>&1' ||
    fail "the dialog refused $1"
}

give_target "ddp://127.0.0.1:$port"
xdotool windowactivate --sync "$window" key ctrl+l
wait_for 60 seen "^C$blank\$" || fail "the picture shown never reached the lights"
wait_for 60 pixel_is $lamp_x $lamp_y "#008000" || fail "the status lamp is $(pixel $lamp_x $lamp_y), not green"

# Column 2, row 0 (cell 40) painted yellow too.
xdotool mousemove --sync $(cell 2 0) click 1
painted="C${blank:0:39}C${blank:40}"
wait_for 60 seen "^$painted\$" || fail "the painted light never reached the lights"

# Play: the lights follow the frames as the window shows them.
xdotool mousemove --sync $((client_x + 272 + 11)) $((client_y + 14)) click 1
wait_for 60 seen "^E$blank\$" || fail "the played frames never reached the lights"
seen "^D$blank\$" || fail "frame 2 was not among those played"
xdotool mousemove --sync $((client_x + 295 + 11)) $((client_y + 14)) click 1
wait_for 60 pixel_is $(cell 0 0) "#FFFF00" || fail "playback did not stop on frame 1"

# Off: the lights go black, and Play's frames go nowhere. Sending again marks the end of the
# quiet: no played frame may come between the black and the picture sent then.
xdotool windowactivate --sync "$window" key ctrl+l
wait_for 60 sh -c "python3 '$listener' lines '$work/lights.packets' | tail -1 | grep -q '^A*\$'" ||
  fail "the lights did not go black"
quiet_from=$(frames | wc -l)
xdotool mousemove --sync $((client_x + 272 + 11)) $((client_y + 14)) click 1
wait_for 60 pixel_is $(cell 0 0) "#0000FF" || fail "playback did not show frame 3"
xdotool mousemove --sync $((client_x + 295 + 11)) $((client_y + 14)) click 1
wait_for 60 pixel_is $(cell 0 0) "#FFFF00" || fail "playback did not stop on frame 1"
xdotool windowactivate --sync "$window" key ctrl+l
wait_for 60 sh -c "[ \$(python3 '$listener' lines '$work/lights.packets' | wc -l) -gt $quiet_from ]" ||
  fail "sending did not start again"
if frames | tail -n +$((quiet_from + 1)) | grep '^[DE]' >/dev/null; then
  fail "frames went out while sending was off"
fi

# A port nobody listens on: the lamp turns red while the window goes on.
closed=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
give_target "ddp://127.0.0.1:$closed"
wait_for 60 pixel_is $lamp_x $lamp_y "#FF0000" || fail "the status lamp is $(pixel $lamp_x $lamp_y), not red"
xdotool mousemove --sync $(cell 4 4) click 1
wait_for 60 pixel_is $(cell 4 4) "#FFFF00" || fail "the window stopped taking clicks"
[[ ! -s $work/editor.log ]] || fail "unexpected output: $(cat "$work/editor.log")"
echo "PASS: $(frames | wc -l) frames seen; none while off; a refused port shown in the status bar"
