#!/usr/bin/env bash
# The saver in a 320 × 200 window that a small Xlib program lends it, as a settings preview
# would: an unreadable scene leaves the window black with a message and no box; a scene shows
# whole, scaled down, ignores keys and clicks, follows the window to 640 × 480 and shows it
# again when uncovered; SIGTERM, SIGINT and SIGHUP end it with status 0, also while another
# client grabs the server, the server is stopped, or the saver is still starting; so does the
# window's destruction. When the X server goes away it says so and ends with status 1.
set -euo pipefail
saver=$1
lender=$2
grabber=$3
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
# A step every half hour: what is drawn after the first frame comes from the window's events.
start_saver --file "$work/show.ngq" --speed 2000000000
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

# Uncovered, the window shows every light again, though none changed.
"$lender" 300 300 >"$work/cover.out" 2>>"$work/lender.log" &
cover_pid=$!
track "$cover_pid"
wait_for 60 test -s "$work/cover.out" || fail "no covering window"
kill "$cover_pid"
wait_for 60 grid_shown "$work/large.txt" || fail "the lights did not come back when uncovered: $(head -n5 "$work/pixels.log")"
kill -TERM "$saver_pid"
ends_with_status_zero SIGTERM

# A signal ends the saver at once while the X server reads nothing from it. Two frames that
# differ in every light fill the connection within a few frames; the saver is then held in
# xcb's own wait on the connection (a poll of one descriptor, where the show's own waits on
# three).
for k in 1 2; do printf '%s\r\n' "${line:k}${line:0:k}"; done >"$work/two.ngq"
waits_on_x_alone() {
  local nr fds count rest
  read -r nr fds count rest <"/proc/$saver_pid/syscall" && [[ $count == 0x1 ]]
}
drawn() { shoot && [[ $(convert "$work/window.png" -format '%[fx:int(255*maxima)]' info:) != 0 ]]; }
block() {
  case $1 in
  grab)
    "$grabber" >"$work/grab.out" 2>"$work/grab.log" &
    grabber_pid=$!
    track "$grabber_pid"
    wait_for 60 grep -qx grabbed "$work/grab.out" || fail "no server grab"
    ;;
  stop) kill -STOP "$xvfb_pid" ;;
  esac
}
release() {
  case $1 in
  grab) kill "$grabber_pid" && wait "$grabber_pid" || true ;;
  stop) kill -CONT "$xvfb_pid" ;;
  esac
}
# Waits for the saver itself, so the time is the saver's; a watchdog kills it after 30 s.
ends_within_bound() {
  local start status=0
  start=$(date +%s%N)
  kill -TERM "$saver_pid"
  wait_at_most 30 "$saver_pid" || status=$?
  echo "SIGTERM $1: ended $((($(date +%s%N) - start) / 1000)) us later, status $status"
  [[ $status -eq 0 ]] || fail "exit status $status after SIGTERM $1 (137: still running 30 s later)"
}
for blocker in grab stop; do
  start_saver --file "$work/two.ngq" --speed 0
  wait_for 60 drawn || fail "nothing drawn"
  block "$blocker"
  wait_for 60 waits_on_x_alone || fail "the saver never waited on the X server ($blocker)"
  ends_within_bound "with the server held ($blocker)"
  release "$blocker"
done
# Still starting: the saver cannot even learn about its window.
block grab
start_saver --file "$work/two.ngq"
wait_for 60 waits_on_x_alone || fail "the saver never waited on the X server at start-up"
ends_within_bound "during start-up under a grab"
release grab

# The lender goes away and takes its window with it.
start_saver --file "$work/show.ngq"
wait_for 60 grid_shown "$work/large.txt" || fail "the grid is not shown after the grabs"
kill "$lender_pid"
ends_with_status_zero "the window was destroyed"
if grep -v '^nightglow-saver: Cannot open' "$work/saver.log" | grep -q .; then
  fail "unexpected output: $(cat "$work/saver.log")"
fi

# The X server goes away: said on standard error, status 1. A write to the lost connection
# must fail rather than kill the saver with SIGPIPE (set to its default action here).
env --default-signal=PIPE "$saver" --root --file "$work/show.ngq" 2>"$work/saver.log" &
saver_pid=$!
track "$saver_pid"
wait_for 60 sh -c "read -r nr fds count rest </proc/$saver_pid/syscall && [ \$count = 0x3 ]" ||
  fail "the saver never waited for its next frame"
ignored=$(sed -n 's/^SigIgn:\t*//p' "/proc/$saver_pid/status")
(((16#$ignored >> ($(kill -l PIPE) - 1)) & 1)) || fail "SIGPIPE is not ignored (SigIgn $ignored)"
kill "$xvfb_pid"
wait_for 30 sh -c "! kill -0 $saver_pid 2>/dev/null" || fail "still running 30 s after the X server ended"
status=0
wait "$saver_pid" || status=$?
[[ $status -eq 1 ]] || fail "exit status $status when the X server went away"
grep -qx "nightglow-saver: Lost the connection to the X server" "$work/saver.log" ||
  fail "no message when the X server went away: $(cat "$work/saver.log")"
echo "black with a message when unreadable; whole grid scaled down, then followed the window and came back uncovered;"
echo "ended by signals, under a grab, a stopped server and during start-up, by the window's end; status 1 when X went away"
