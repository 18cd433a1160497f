#!/usr/bin/env bash
# Builds the benchmarks and the program (the "bench" preset: Release, in
# build/bench) and runs them, first on all cores, then on two (taskset -c
# 0,1), each time with the goals checked at the end:
# - in-process: evaluating and showing 8190 and 1,000,000 records, and the
#   heap bytes per record (Google Benchmark, offscreen);
# - whole process: start, first and warm load of 512, 8190 and 1,000,000
#   records through the open dialog, and peak resident memory, timed on the
#   screen of a private X server.
# Usage: bench.sh [--cores all|two|both] [--process-runs N] [benchmark flags]
# The benchmark flags go to Google Benchmark, e.g. --benchmark_filter=Evaluate.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
cores=both
process_runs=7
flags=()
while (($#)); do
    case $1 in
    --cores) cores=$2; shift 2 ;;
    --cores=*) cores=${1#*=}; shift ;;
    --process-runs) process_runs=$2; shift 2 ;;
    --process-runs=*) process_runs=${1#*=}; shift ;;
    *) flags+=("$1"); shift ;;
    esac
done
case $cores in
all | two | both) ;;
*) echo "bench.sh: --cores takes all, two or both" >&2; exit 2 ;;
esac

bash "$root/scripts/install-deps.sh" build test

# In the source folder, where the presets are read; the benchmark flags may
# name files in the caller's folder.
(
    cd "$root"
    echo "==> Configuring build/bench (preset bench: Release)"
    cmake --preset bench
    echo "==> Building the benchmarks"
    cmake --build --preset bench
)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
recordings=()
for records in 512 8190 1000000; do
    "$build/bench/loggerview_bench" --write-recording "$tmp/$records.bin" "$records"
    recordings+=("$tmp/$records.bin")
done

# Runs every benchmark under the given prefix (empty, or taskset).
run_all() {
    # Repetitions in random order: a machine that is slower for a while then
    # slows both sides of a ratio alike instead of one of them.
    echo "==> In-process benchmarks (medians of 7 repetitions in random order)"
    "$@" env QT_QPA_PLATFORM=offscreen "$build/bench/loggerview_bench" \
        --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true "${flags[@]}"
    echo "==> Whole-process benchmark ($process_runs runs in random order)"
    "$@" "$build/bench/process/loggerview_process_bench" "$build/ui/loggerview" \
        "$build/bench/process/bare_chartview" "$process_runs" "${recordings[@]}"
}

echo "==> $(nproc --all) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ $cores != two ]]; then
    echo "==> On all $(nproc) cores"
    run_all
fi
if [[ $cores != all ]]; then
    if (($(nproc) < 2)); then
        echo "==> Fewer than two cores: the two-core run is left out"
    else
        echo "==> On two cores (taskset -c 0,1)"
        run_all taskset -c 0,1
    fi
fi
echo "==> Load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
