#!/usr/bin/env bash
# The saver mirrors its show to LED lights with --send: a listener on 127.0.0.1 sees every frame
# the saver shows, whole and in the scene's order, over DDP from --window and over WLED from
# --fullscreen, then black when the show ends (and the WLED matrix handed back). A port nobody
# listens on is told once on standard error while the show goes on; a bad URL is a usage error.
set -euo pipefail
saver=$1
here=$(dirname "$0")
source "$here/../support/x_session.sh"
source "$here/own_window.sh"
start_x --wm
export NIGHTGLOW_REGISTRY=$work/no-store/registry.reg

# Cell p of the first frame has letter p mod 9 (A to I); the second is all red; the third starts
# with two cells no letter colours (black) and is blue after them.
letters=ABCDEFGHI
first= red=
for ((p = 0; p < 820; p++)); do first+=${letters:p%9:1} red+=D; done
printf '%s\r\n' "$first" "$red" '??E' >"$work/show.ngq"

# A listener of its own for each show, which ends 10 s after its last packet; sets $port.
start_listener() {
  python3 "$here/lights_listener.py" listen "$work/$1.packets" >"$work/$1.port" &
  track $!
  wait_for 30 test -s "$work/$1.port" || fail "the $1 listener did not start"
  port=$(cat "$work/$1.port")
}
packets_came() { [[ -f $work/$1.packets ]] && (($(wc -l <"$work/$1.packets") >= $2)); }
# The check passes once the saver's last packets have come in; its verdict is the last try's.
lights_followed() {
  local protocol=$1
  wait_for 30 python3 "$here/lights_listener.py" "$protocol" "$work/$protocol.packets" "$work/show.ngq" \
    >"$work/check.out" || fail "$(cat "$work/check.out")"
  cat "$work/check.out"
}

for bad in 'gopher://lights' 'e131://lights/0'; do
  "$saver" --window --file "$work/show.ngq" --send "$bad" 2>"$work/saver.log" && status=0 || status=$?
  [[ $status -eq 2 ]] || fail "--send $bad ended with status $status, not 2"
  grep -q "Invalid target '$bad'" "$work/saver.log" || fail "--send $bad was not explained"
done
"$saver" --window --file "$work/show.ngq" --send 2>"$work/saver.log" && status=0 || status=$?
[[ $status -eq 2 ]] && grep -q -- "--send takes a URL" "$work/saver.log" || fail "--send without a URL: status $status"
: >"$work/saver.log"

# Its own window over DDP, ended by closing it.
start_listener ddp
start_saver --window --speed 20000 --send "ddp://127.0.0.1:$port"
window=$(our_window) || fail "no window of the saver"
wait_for 60 packets_came ddp 16 || fail "the lights did not get 8 frames"
xdotool windowactivate --sync "$window" key alt+F4
ends_with_status_zero "closing the window"
lights_followed ddp

# Full screen over WLED, ended by a key once it covers the screen.
start_listener wled
start_saver --fullscreen --speed 20000 --send "wled://127.0.0.1:$port"
window=$(our_window) || fail "no window of the saver"
covers_screen() { [[ $(geometry "$window") == 1024x768+0+0 ]]; }
wait_for 60 covers_screen || fail "the window is $(geometry "$window"), not the screen"
wait_for 60 packets_came wled 16 || fail "the lights did not get 8 frames"
xdotool key a
ends_with_status_zero "a key"
lights_followed wled
[[ ! -s $work/saver.log ]] || fail "unexpected output: $(cat "$work/saver.log")"

# A port that was just free: each frame is refused, the problem is told once, and the window goes
# on through its frames (the light of column 1, row 0: yellow, red, blue, yellow).
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start_saver --window --speed 200000 --send "ddp://127.0.0.1:$port"
window=$(our_window) || fail "no window of the saver"
wait_for 60 grep -q refused "$work/saver.log" || fail "the refused port was not told"
window_geometry "$window"
for colour in '#FFFF00' '#FF0000' '#0000FF' '#FFFF00'; do
  wait_for 60 pixel_is $((win_x + 22)) $((win_y + 10)) "$colour" || fail "the show stopped: never $colour"
done
xdotool windowactivate --sync "$window" key alt+F4
ends_with_status_zero "closing the refused show's window"
told="nightglow-saver: Cannot send to ddp://127.0.0.1:$port: refused (nothing listens on that port)."
[[ $(cat "$work/saver.log") == "$told" ]] || fail "told more or other than once: $(cat "$work/saver.log")"
echo "a bad URL was a usage error; --window over DDP and --fullscreen over WLED sent every frame shown, then black; a refused port was told once as the show went on"
