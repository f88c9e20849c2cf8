#!/usr/bin/env bash
# Time from start to the first activation of the main window, and its memory, in an X server
# of its own. Usage: bench/editor/measure_startup.sh BUILD-DIR [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
display=":$((200 + $$ % 700))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
unset QT_QPA_PLATFORM
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  out=$("$build/bench/editor/editor_startup_probe")
  activated=$(awk '/activated_ns/ {print $2}' <<<"$out")
  echo "first activation after $(( (activated - start) / 1000000 )) ms; $(grep VmRSS <<<"$out")"
done
# The real program: resident memory after start, its window closed after two seconds.
/usr/bin/time -v "$build/editor/nightglow-editor" 2>"$build/editor-time.txt" &
sleep 2
window=$(xdotool search --onlyvisible --name '^Nightglow$' | head -1)
"$build/tests/editor_e2e/wm_close" "$window"
wait $! || true
grep -E 'Maximum resident|Elapsed' "$build/editor-time.txt"
