#!/usr/bin/env bash
# Processor use of the editor while Play runs, at 50 frames a second and at "Fastest" (the
# unpaced loop), with the X server counted apart: each over 10 s from /proc, in an X server of
# its own. Usage: bench/editor/measure_play.sh BUILD-DIR
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/../.."
source tests/support/x_session.sh
source tests/support/scenes.sh
start_x
xvfb=$xvfb_pid
export HOME=$work NIGHTGLOW_REGISTRY=$work/registry.reg

# Two frames that differ in every light: each frame redraws the whole grid.
write_every_light_scene "$work/every-light.ngq"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The main thread's time on a processor plus its time waiting for one, in ns: on a busy shared
# machine a loop that never sleeps is runnable all the time, however little of it it gets.
demand_ns() { read -r run wait _ <"/proc/$1/schedstat" && echo $((run + wait)); }
# Over 10 s after a second to settle, in tenths of a percent: the share of one processor the
# editor used, the X server used, and the share of the time the editor was running or waiting
# to run.
cpu_share() {
  sleep 1
  local editor=$(cpu_ticks "$1") server=$(cpu_ticks "$xvfb") wanted=$(demand_ns "$1")
  sleep 10
  echo $((($(cpu_ticks "$1") - editor) * 1000 / ticks / 10)) $((($(cpu_ticks "$xvfb") - server) * 1000 / ticks / 10)) \
    $((($(demand_ns "$1") - wanted) / 10000000))
}
tenths() { printf '%d.%d %%' $(($1 / 10)) $(($1 % 10)); }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for pace in 50 0; do
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Nightglow\\Editor]\r\n"PlayPace"=dword:%08x\r\n' \
    "$pace" >"$NIGHTGLOW_REGISTRY"
  "$build/editor/nightglow-editor" "$work/every-light.ngq" >"$work/editor.log" 2>&1 &
  editor=$!
  track "$editor"
  window=$(find_window '^Nightglow$') || fail "no editor window"
  window_geometry "$window"
  x=$win_x
  # The client area's top: the window's bottom less the reference client height.
  y=$((win_y + win_height - 330))
  sleep 1
  xdotool mousemove $((x + 283)) $((y + 14)) click 1 # Play
  read -r used server wanted < <(cpu_share "$editor")
  label=$([[ $pace == 0 ]] && echo Fastest || echo "$pace frames a second")
  echo "Play at $label: editor $(tenths "$used") (runnable $(tenths "$wanted") of the time), X server $(tenths "$server")"
  kill "$editor"
  wait "$editor" 2>/dev/null || true
done
