#!/usr/bin/env bash
# Figures of the paced show on a 1920 × 1080 virtual screen: processor use over 10 s at the
# default speed (from /proc, user + system time), in a lent window and with --fullscreen, next
# to the full-screen player /s, each with the X server's own use beside it; and the time from
# SIGTERM to exit. Usage: bench/saver/measure_lent.sh BUILD-DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-9}
saver=$build/saver/nightglow-saver
source "$(dirname "$0")/../../tests/support/x_session.sh"
source "$(dirname "$0")/../../tests/support/scenes.sh"
source "$(dirname "$0")/../../tests/support/store.sh"
start_x --size 1920x1080
unset XSCREENSAVER_WINDOW
export NIGHTGLOW_REGISTRY=$work/registry.reg

# The hardest scene for a lent window: two frames that differ in every light.
write_every_light_scene "$work/every-light.ngq"
write_saver_settings "$NIGHTGLOW_REGISTRY" "$work/every-light.ngq" 20000

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The main thread's time on a processor plus its time waiting for one, in ns: a busy loop is
# runnable all the time, however little of a shared machine it gets.
demand_ns() { read -r run wait _ <"/proc/$1/schedstat" && echo $((run + wait)); }
# Over 10 s, after a second to settle: the share of one processor used (all threads, from the
# process's user and system time) and the share of the time its main thread was running or
# waiting to run, in tenths of a percent.
# The X server's share over the same 10 s comes third.
cpu_share() {
  local pid=$1 before after wanted server
  sleep 1
  before=$(cpu_ticks "$pid")
  server=$(cpu_ticks "$xvfb_pid")
  wanted=$(demand_ns "$pid")
  sleep 10
  after=$(cpu_ticks "$pid")
  wanted=$((($(demand_ns "$pid") - wanted) / 10000000))
  server=$((($(cpu_ticks "$xvfb_pid") - server) * 1000 / ticks / 10))
  echo "$(((after - before) * 1000 / ticks / 10)) $wanted $server"
}
report() {
  set -- "$1" $2
  printf '%-40s used %3d.%d %%, runnable %3d.%d %% of the time; X server %3d.%d %%\n' "$1" \
    $(($2 / 10)) $(($2 % 10)) $(($3 / 10)) $(($3 % 10)) $(($4 / 10)) $(($4 % 10))
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

for scene in "$work/every-light.ngq" "$build/share/nightglow/examples/banner.ngq"; do
  "$saver" --root --file "$scene" --speed 20000 &
  report "lent window, $(basename "$scene")" "$(cpu_share $!)"
  kill $!
  wait $! || true
done
for scene in "$work/every-light.ngq" "$build/share/nightglow/examples/banner.ngq"; do
  "$saver" --fullscreen --file "$scene" --speed 20000 &
  report "--fullscreen, $(basename "$scene")" "$(cpu_share $!)"
  kill $!
  wait $! || true
done
"$saver" /s &
report "full-screen player /s, every-light.ngq" "$(cpu_share $!)"
kill $!
wait $! || true

# SIGTERM to exit, after the lights are up, next to a process that dies at once (sleep): the
# floor of signal delivery and reaping on this machine at this moment.
median_exit_us() {
  local times=() sorted start status pid
  for _ in $(seq "$runs"); do
    "$@" &
    pid=$!
    sleep 0.5
    start=$(date +%s%N)
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    times+=($((($(date +%s%N) - start) / 1000)))
    [[ $status -eq 0 || $1 == sleep ]] || echo "exit status $status" >&2
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "${sorted[$((runs / 2))]} us (min ${sorted[0]}, max ${sorted[$((runs - 1))]})"
}
echo "SIGTERM to exit, median of $runs: saver $(median_exit_us "$saver" --root --file "$work/every-light.ngq"), sleep $(median_exit_us sleep 100)"
