#!/usr/bin/env bash
# First use of the configuration dialog with the real program on a virtual X server: Alt+B
# browses, a name typed without extension gets ".ngq", Enter presses OK, which stores the path
# and the untouched speed 20000 and ends the program.
set -euo pipefail
saver=$1
source "$(dirname "$0")/../support/x_session.sh"
start_x
export NIGHTGLOW_REGISTRY=$work/registry.reg

"$saver" /c 2>"$work/saver.log" &
saver_pid=$!
track "$saver_pid"
find_window '^Configure Nightglow Screen Saver$' >/dev/null ||
  fail "no dialog"
xdotool key alt+b
dialog=$(find_window '^Open$') || fail "Alt+B opened no file dialog"
# Keys typed before the dialog has the keyboard focus go to the window behind it.
focus_is() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
wait_for 60 focus_is "$dialog" || fail "the file dialog never took the focus"
xdotool type --delay 20 "$work/winter"
xdotool key Return
wait_for 60 sh -c "! xdotool search --onlyvisible --name '^Open\$' >/dev/null" || fail "the file dialog stayed open"
xdotool key Return
wait_for 60 sh -c "! kill -0 $saver_pid 2>/dev/null" || fail "the dialog is still open after Enter"
status=0
wait "$saver_pid" || status=$?
[[ $status -eq 0 ]] || fail "exit status $status"
grep -qxF "\"ScreenSaverFile\"=\"$work/winter.ngq\"" <(tr -d '\r' <"$NIGHTGLOW_REGISTRY") ||
  fail "path not stored: $(cat "$NIGHTGLOW_REGISTRY")"
grep -qxF '"ScreenSaverSpeed"=dword:00004e20' <(tr -d '\r' <"$NIGHTGLOW_REGISTRY") ||
  fail "speed not stored: $(cat "$NIGHTGLOW_REGISTRY")"
echo "browsed, stored and ended"
