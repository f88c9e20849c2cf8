#!/usr/bin/env bash
# Peak memory and times of the real nightglow-render on the 100,000-frame scene of the core
# benchmarks, under /usr/bin/time -v. Usage: bench/render/measure_memory.sh BUILD-DIR [RUNS] [LOOKS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
looks=${3:-saver editor}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/render/bench_render" --write-scene "$work/scene.ngq"
for look in $looks; do
  for _ in $(seq "$runs"); do
    /usr/bin/time -v "$build/render/nightglow-render" "$work/scene.ngq" -o "$work/show.gif" --look "$look" --quiet \
      2> "$work/time.txt"
    field() { awk -F': ' -v name="$1" 'index($0, name) {print $2}' "$work/time.txt"; }
    echo "$look: peak $(field 'Maximum resident') kB, user $(field 'User time') s, wall $(field 'Elapsed (wall clock)')," \
      "GIF $(stat -c %s "$work/show.gif") bytes"
  done
done
