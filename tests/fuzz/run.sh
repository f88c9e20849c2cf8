#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, runs each over its seed corpus and then on new
# inputs for a bounded time. Any finding fails the run; its reproducer is left in the build
# folder (artifacts/) and joins corpus/<harness>/ with the fix.
#   NIGHTGLOW_FUZZ_SECONDS  time per harness for new inputs (30)
#   NIGHTGLOW_FUZZ_BUILD    build folder (build-fuzz at the top of the tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${NIGHTGLOW_FUZZ_BUILD:-$root/build-fuzz}
seconds=${NIGHTGLOW_FUZZ_SECONDS:-30}

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
harnesses=()
for corpus in "$here"/corpus/*/; do
  harnesses+=("$(basename "$corpus")")
done
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]}"

failed=()
for name in "${harnesses[@]}"; do
  work="$build/runs/$name"
  rm -rf "$work"
  mkdir -p "$work/found" "$work/artifacts"
  log="$work/log.txt"
  # Every seed once, then new inputs; what the fuzzer finds goes to a scratch folder, so
  # the corpus in the tree changes only by hand.
  if "$build/$name" -artifact_prefix="$work/artifacts/" "$here/corpus/$name"/* >"$log" 2>&1 \
    && "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/found" "$here/corpus/$name" >>"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $name: passed, $runs runs, $rate per second"
  else
    echo "fuzz $name: FAILED; reproducer in $work/artifacts/, log $log" >&2
    tail -n 40 "$log" >&2
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ]
