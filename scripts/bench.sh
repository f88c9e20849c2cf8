#!/usr/bin/env bash
# Builds the benchmarks in Release (-O3, as a package ships) in build-bench and runs each
# program with five repetitions, printing medians. Rows that set a subject against its floor
# carry subject_us, floor_us and ratio. Extra arguments go to every program, for example
#   scripts/bench.sh --benchmark_filter=RestorePicture
# The test suite builds the benchmarks too, so they cannot rot, but never runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNIGHTGLOW_BENCH=ON
cmake --build build-bench -j "$(nproc)" --target bench_core bench_editor bench_frame_commands bench_saver bench_compose

for program in core/bench_core editor/bench_editor editor/bench_frame_commands saver/bench_saver compose/bench_compose; do
    "build-bench/bench/$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
