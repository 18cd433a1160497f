#!/usr/bin/env bash
# Builds the benchmarks and the program (Release, in build-bench) and runs
# them: speed of evaluating and showing 8190 and 1,000,000 records with the
# goals checked at the end, then the peak resident memory of the program
# loading a 1,000,000-record file through its open dialog in Xvfb. Extra
# arguments go to the benchmark, for instance --benchmark_filter=Evaluate.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
jobs=$(nproc)

bash "$root/scripts/install-deps.sh" build test bench

echo "==> Configuring $build (Release)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLOGGERVIEW_BUILD_BENCH=ON -DLOGGERVIEW_BUILD_TESTS=OFF
echo "==> Building the benchmarks with $jobs jobs"
cmake --build "$build" --target loggerview_bench loggerview --parallel "$jobs"

# Repetitions in random order: a machine that is slower for a while then
# slows both sides of a ratio alike instead of one of them.
echo "==> Running the benchmarks (medians of 7 repetitions in random order)"
QT_QPA_PLATFORM=offscreen "$build/bench/loggerview_bench" --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"

echo "==> Peak resident memory of the program loading 1,000,000 records"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/loggerview_bench" --write-recording "$tmp/large.bin" 1000000
peak_kb=$(bash "$root/bench/peak_memory.sh" "$build/ui/loggerview" "$tmp/large.bin")
limit_kb=$((400 * 1024))
verdict="NOT met"
((peak_kb < limit_kb)) && verdict="met"
printf '  peak resident memory %d MB  (< 400 MB)  %s\n' $((peak_kb / 1024)) "$verdict"
