#!/usr/bin/env bash
# The paced show in windows of the saver's own, under a window manager: --fullscreen covers the
# screen with the lights centred and scaled by the largest whole factor, and a key, a click or a
# move of the mouse ends it with status 0; --window opens at 501 × 249, follows its resizes and
# ends with status 0 when closed. A scene that cannot be read ends either with status 1 and the
# reason at once.
set -euo pipefail
saver=$1
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/pixels.sh"
source "$(dirname "$0")/own_window.sh"
start_x --wm
export NIGHTGLOW_REGISTRY=$work/no-store/registry.reg

# Cell p of the frame has letter p mod 9 (A to I).
letters=ABCDEFGHI
line=
for ((p = 0; p < 820; p++)); do line+=${letters:p%9:1}; done
printf '%s\r\n' "$line" >"$work/show.ngq"

shown() { import -window root "$work/screen.png" 2>/dev/null && check_pixels "$work/screen.png" "$1" >"$work/pixels.log"; }

for kind in --fullscreen --window; do
  "$saver" "$kind" --file "$work/missing.ngq" 2>"$work/saver.log" &
  saver_pid=$!
  track "$saver_pid"
  ends_with_status 1 "$kind with a missing scene"
  grep -q "missing.ngq" "$work/saver.log" || fail "$kind with a missing scene did not say why"
done
: >"$work/saver.log"

# Full screen on 1024 × 768: doubled, at (21, 145), black to the screen's edges.
{
  lights_at 21 145 982 478
  for at in 0,0 20,144 1003,622 1023,767 512,100 512,700; do echo "$at 0,0,0"; done
} >"$work/full.txt"
for input in "key a" "click 1" "mousemove_relative 40 0"; do
  xdotool mousemove 500 400
  start_saver --fullscreen --speed 20000
  window=$(our_window) || fail "no window of the saver"
  # The window manager decorates a new window before it applies the full-screen state.
  covers_screen() { [[ $(geometry "$window") == 1024x768+0+0 ]]; }
  wait_for 60 covers_screen || fail "the window is $(geometry "$window"), not the screen"
  wait_for 60 shown "$work/full.txt" || fail "the lights do not cover the screen: $(head -n5 "$work/pixels.log")"
  # shellcheck disable=SC2086 # the words of the command
  xdotool $input
  ends_with_status_zero "$input"
done

# Its own ordinary window, at the size of the grid: the lights as they are, then doubled when
# the window grows to 1000 × 500, centred at (9, 11).
start_saver --window
window=$(our_window) || fail "no window of the saver"
[[ $(geometry "$window") == 501x249+* ]] || fail "the window is $(geometry "$window"), not 501 × 249"
in_window() {
  import -window "$window" "$work/window.png" 2>/dev/null && check_pixels "$work/window.png" "$1" >"$work/pixels.log"
}
{
  lights_at 5 5 491 239
  for at in 0,0 4,4 496,244 500,248; do echo "$at 0,0,0"; done
} >"$work/grid.txt"
wait_for 60 in_window "$work/grid.txt" || fail "the grid is not shown in its window: $(head -n5 "$work/pixels.log")"
xdotool windowsize "$window" 1000 500
{
  lights_at 9 11 982 478
  for at in 0,0 8,10 991,489 999,499; do echo "$at 0,0,0"; done
} >"$work/large.txt"
wait_for 60 in_window "$work/large.txt" || fail "the lights did not follow the window: $(head -n5 "$work/pixels.log")"
# Keys belong to the window's owner here: closing it is what ends it (Alt+F4, the window manager's
# close, which asks the window to close itself).
xdotool key --window "$window" a
xdotool windowactivate --sync "$window" key alt+F4
ends_with_status_zero "closing the window"
[[ ! -s $work/saver.log ]] || fail "unexpected output: $(cat "$work/saver.log")"
echo "a missing scene ended both at once with status 1; full screen covered and centred, ended by a key, a click and a move; its own window followed a resize and ended when closed"
