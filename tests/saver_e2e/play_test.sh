#!/usr/bin/env bash
# Plays a stored one-frame scene at speed 250 with the real program on a virtual X server:
# the lights show their colours at their sample points on black, and a key press ends the
# program.
set -euo pipefail
saver=$1
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/pixels.sh"
source "$(dirname "$0")/../support/store.sh"
start_x
export NIGHTGLOW_REGISTRY=$work/registry.reg

# Cell p of the frame has letter p mod 9 (A to I).
letters=ABCDEFGHI
line=
for ((p = 0; p < 820; p++)); do line+=${letters:p%9:1}; done
printf '%s\r\n' "$line" >"$work/show.ngq"
write_saver_settings "$NIGHTGLOW_REGISTRY" "$work/show.ngq" 250

"$saver" /s 2>"$work/saver.log" &
saver_pid=$!
track "$saver_pid"

# Speed 250 draws the frame in the first pass; wait for the white light of cell 1.
white_light_shown() {
  kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended early"
  pixel_is 115 127 "#FFFFFF"
}
wait_for 60 white_light_shown || fail "no lights after 60 s"

import -window root "$work/shot.png"
{
  lights_at 110 110 491 239
  # Around and between the lights everything is black.
  for at in 0,0 109,109 110,110 121,121 601,349 600,110 700,400 115,360 1023,767; do echo "$at 0,0,0"; done
} >"$work/expected.txt"
check_pixels "$work/shot.png" "$work/expected.txt" ||
  fail "the screen does not show the lights"

# Shift alone is a key too.
xdotool key shift
wait_for 60 sh -c "! kill -0 $saver_pid 2>/dev/null" || fail "still running a minute after the key"
status=0
wait "$saver_pid" || status=$?
[[ $status -eq 0 ]] || fail "exit status $status"
echo "lights shown, ended after the key"
