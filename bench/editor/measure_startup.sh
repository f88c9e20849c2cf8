#!/usr/bin/env bash
# Time from start to the first activation of the main window, and its memory, in an X server
# of its own. Usage: bench/editor/measure_startup.sh BUILD-DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
source "$(dirname "$0")/../../tests/support/x_session.sh"
start_x
export NIGHTGLOW_REGISTRY=$work/registry.reg # not the user's own store
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  out=$("$build/bench/editor/editor_startup_probe")
  activated=$(awk '/activated_ns/ {print $2}' <<<"$out")
  echo "first activation after $(( (activated - start) / 1000000 )) ms; $(grep VmRSS <<<"$out")"
done
# The real program: resident memory after start, its window closed once it shows.
/usr/bin/time -v "$build/editor/nightglow-editor" 2>"$work/editor-time.txt" &
editor=$!
track "$editor"
window=$(find_window '^Nightglow$') || fail "no editor window"
"$build/tests/editor_e2e/wm_close" "$window"
wait "$editor" || true
grep -E 'Maximum resident|Elapsed' "$work/editor-time.txt"
