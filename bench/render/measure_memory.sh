#!/usr/bin/env bash
# Peak memory and wall time of the real nightglow-render on the 100,000-frame scene of the core
# benchmarks, under /usr/bin/time -v. Usage: bench/render/measure_memory.sh BUILD-DIR [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/render/bench_render" --write-scene "$work/scene.ngq"
for look in saver editor; do
  for _ in $(seq "$runs"); do
    /usr/bin/time -v "$build/render/nightglow-render" "$work/scene.ngq" -o "$work/show.gif" --look "$look" --quiet \
      2> "$work/time.txt"
    rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
    echo "$look: peak ${rss} kB, wall ${wall}, GIF $(stat -c %s "$work/show.gif") bytes"
  done
done
