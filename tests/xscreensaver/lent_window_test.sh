#!/usr/bin/env bash
# The saver in a 320 × 200 window that a small Xlib program lends it, as a settings preview
# would: an unreadable scene leaves the window black with a message and no box; a scene shows
# whole, scaled down, ignores keys and clicks, and follows the window to 640 × 480; SIGTERM, SIGINT and SIGHUP end it
# with status 0, and so does the window's destruction.
set -euo pipefail
saver=$1
lender=$2
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/pixels.sh"
start_x
export NIGHTGLOW_REGISTRY=$work/no-store/registry.reg
unset XSCREENSAVER_WINDOW

"$lender" 320 200 >"$work/lender.out" 2>"$work/lender.log" &
lender_pid=$!
track "$lender_pid"
wait_for 60 test -s "$work/lender.out" || fail "no window lent"
window=$(head -n1 "$work/lender.out")

# Cell p of the frame has letter p mod 9 (A to I).
letters=ABCDEFGHI
line=
for ((p = 0; p < 820; p++)); do line+=${letters:p%9:1}; done
printf '%s\r\n' "$line" >"$work/show.ngq"

start_saver() {
  "$saver" --window-id "$window" "$@" 2>"$work/saver.log" &
  saver_pid=$!
  track "$saver_pid"
}
ends_with_status_zero() {
  wait_for 30 sh -c "! kill -0 $saver_pid 2>/dev/null" || fail "still running 30 s after $1"
  local status=0
  wait "$saver_pid" || status=$?
  [[ $status -eq 0 ]] || fail "exit status $status after $1"
}
shoot() { import -window "$window" "$work/window.png" 2>/dev/null; }
toplevels() { xwininfo -root -children | grep -c '^ *0x'; }

# Unreadable scene: the message on standard error, a black window, no window of the saver's own.
before=$(toplevels)
start_saver --file "$work/missing.ngq" --speed 0
wait_for 60 grep -qxF "nightglow-saver: Cannot open file $work/missing.ngq." "$work/saver.log" ||
  fail "no message about the missing scene"
all_black() { shoot && [[ $(convert "$work/window.png" -format '%[fx:int(255*maxima)]' info:) == 0 ]]; }
wait_for 60 all_black || fail "the lent window is not black"
kill -0 "$saver_pid" || fail "the saver gave up on a missing scene"
[[ $(toplevels) == "$before" ]] || fail "the saver showed a window of its own"
kill -TERM "$saver_pid"
ends_with_status_zero SIGTERM

# The scene, whole and scaled down into 320 × 155 at (0, 22), black around it.
{
  lights_at 0 22 320 155
  for at in 0,0 319,21 160,10 0,199 319,177 160,190; do echo "$at 0,0,0"; done
} >"$work/small.txt"
grid_shown() { shoot && check_pixels "$work/window.png" "$1" >"$work/pixels.log"; }
for signal in INT HUP; do
  start_saver --file "$work/show.ngq"
  wait_for 60 grid_shown "$work/small.txt" || fail "the whole grid is not shown: $(head -n5 "$work/pixels.log")"
  kill "-$signal" "$saver_pid"
  ends_with_status_zero "SIG$signal"
done
cp "$work/window.png" "$work/small.png"

# Larger: the grid as it is, centred at (74, 120).
start_saver --file "$work/show.ngq"
wait_for 60 grid_shown "$work/small.txt" || fail "the whole grid is not shown again"
# Input belongs to whoever lent the window: a key and a click change nothing, and the saver goes
# on to follow the resize below.
xdotool mousemove --window "$window" 100 100 click 1 key --window "$window" shift a
xdotool windowsize "$window" 640 480
{
  lights_at 74 120 491 239
  for at in 73,119 565,359 0,0 639,479; do echo "$at 0,0,0"; done
} >"$work/large.txt"
wait_for 60 grid_shown "$work/large.txt" || fail "the picture did not follow the window: $(head -n5 "$work/pixels.log")"

# The lender goes away and takes its window with it.
kill "$lender_pid"
ends_with_status_zero "the window was destroyed"
if grep -v '^nightglow-saver: Cannot open' "$work/saver.log" | grep -q .; then
  fail "unexpected output: $(cat "$work/saver.log")"
fi
echo "black with a message when unreadable; whole grid scaled down, then followed the window; ended by signals and by the window's end"
