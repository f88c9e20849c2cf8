#!/usr/bin/env bash
# Processor time of the editor and the X server while a shape's preview is dragged across the
# grid: 200 pointer moves to and fro over the whole grid with the Filled Rectangle tool, at
# zoom 1 and zoom 4, and the same drag with the pencil for comparison, in an X server of its
# own. Usage: bench/editor/measure_shape_drag.sh BUILD-DIR
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/../.."
source tests/support/x_session.sh
start_x --size 2560x1600
xvfb=$xvfb_pid
export HOME=$work NIGHTGLOW_REGISTRY=$work/registry.reg

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ms() { echo $((($1) * 1000 / ticks)); }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in "1 R" "4 R" "1 P"; do
  read -r zoom tool <<<"$run"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Nightglow\\Editor]\r\n"Zoom"=dword:%08x\r\n' \
    "$zoom" >"$NIGHTGLOW_REGISTRY"
  "$build/editor/nightglow-editor" >"$work/editor.log" 2>&1 &
  editor=$!
  track "$editor"
  window=$(find_window '^Nightglow$') || fail "no editor window"
  window_geometry "$window"
  sleep 1
  xdotool windowfocus --sync "$window"
  [[ $tool == R ]] && xdotool key shift+r || xdotool key p
  # The grid's top-left light and its bottom-right one, on the screen.
  left=$((win_x + 15 * zoom)) top=$((win_y + win_height - 23 - (274 - 15) * zoom))
  right=$((left + 480 * zoom)) bottom=$((top + 228 * zoom))
  moves=()
  for ((i = 0; i < 200; i++)); do
    ((i % 2)) && moves+=(mousemove "$left" "$top") || moves+=(mousemove "$right" "$bottom")
    moves+=(sleep 0.01)
  done
  xdotool mousemove "$left" "$top" mousedown 1
  editor_before=$(cpu_ticks "$editor") server_before=$(cpu_ticks "$xvfb") start=$(date +%s%N)
  xdotool "${moves[@]}"
  xdotool sleep 0.3 # the last repaint
  wall=$((($(date +%s%N) - start) / 1000000))
  used=$(($(cpu_ticks "$editor") - editor_before)) served=$(($(cpu_ticks "$xvfb") - server_before))
  xdotool mouseup 1
  name=$([[ $tool == R ]] && echo "Filled Rectangle preview" || echo "pencil")
  echo "$name at zoom $zoom, 200 moves in $wall ms: editor $(ms "$used") ms, X server $(ms "$served") ms"
  kill "$editor"
  wait "$editor" 2>/dev/null || true
done
