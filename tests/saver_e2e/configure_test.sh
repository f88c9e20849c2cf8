#!/usr/bin/env bash
# First use of the configuration dialog with the real program on a virtual X server: Alt+B
# browses, a name typed without extension gets ".ngq", Enter presses OK, which stores the path
# and the untouched speed 20000 and ends the program.
set -euo pipefail
saver=$1
source "$(dirname "$0")/virtual_display.sh"

"$saver" /c 2>"$work/saver.log" &
saver_pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Configure Nightglow Screen Saver$' >/dev/null ||
  fail "no dialog: $(cat "$work/saver.log")"
xdotool key alt+b
timeout 30 xdotool search --sync --onlyvisible --name '^Open$' >/dev/null || fail "Alt+B opened no file dialog"
xdotool type --delay 20 "$work/winter"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Open$' >/dev/null || break; sleep 0.1; done
xdotool key Return
for _ in $(seq 100); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$saver_pid" 2>/dev/null && fail "the dialog is still open after Enter"
status=0
wait "$saver_pid" || status=$?
saver_pid=
[[ $status -eq 0 ]] || fail "exit status $status: $(cat "$work/saver.log")"
grep -qxF "\"ScreenSaverFile\"=\"$work/winter.ngq\"" <(tr -d '\r' <"$NIGHTGLOW_REGISTRY") ||
  fail "path not stored: $(cat "$NIGHTGLOW_REGISTRY")"
grep -qxF '"ScreenSaverSpeed"=dword:00004e20' <(tr -d '\r' <"$NIGHTGLOW_REGISTRY") ||
  fail "speed not stored: $(cat "$NIGHTGLOW_REGISTRY")"
echo "browsed, stored and ended"
