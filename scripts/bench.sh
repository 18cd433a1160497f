#!/usr/bin/env bash
# Builds the benchmarks and the program (the "bench" preset: Release, in
# build/bench) and runs them, first on all cores, then on two (taskset -c
# 0,1), each time with the goals checked at the end:
# - in-process: evaluating and showing 8190 and 1,000,000 records, and the
#   heap bytes per record (Google Benchmark, offscreen);
# - whole process: start, first and warm load of 512, 8190 and 1,000,000
#   records through the open dialog, and peak resident memory, timed on the
#   screen of a private X server.
# With --against REV it instead builds the in-process benchmarks of revision
# REV as well (from git archive, in build-bench-base/) and runs both builds
# in turn, base and new, as many times as --repetitions says, then compares
# their medians by benchmark with the goals against the base.
# Usage: bench.sh [--cores all|two|both] [--process-runs N] [--repetitions N]
#                 [--against REV] [benchmark flags]
# The benchmark flags go to Google Benchmark, e.g. --benchmark_filter=Evaluate.
# CMAKE_BUILD_PARALLEL_LEVEL, if set, limits the build jobs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cores=both
process_runs=7
repetitions=7
against=
flags=()
while (($#)); do
    case $1 in
    --cores) cores=$2; shift 2 ;;
    --cores=*) cores=${1#*=}; shift ;;
    --process-runs) process_runs=$2; shift 2 ;;
    --process-runs=*) process_runs=${1#*=}; shift ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --repetitions=*) repetitions=${1#*=}; shift ;;
    --against) against=$2; shift 2 ;;
    --against=*) against=${1#*=}; shift ;;
    *) flags+=("$1"); shift ;;
    esac
done
case $cores in
all | two | both) ;;
*) echo "bench.sh: --cores takes all, two or both" >&2; exit 2 ;;
esac
if ! [[ $repetitions =~ ^[1-9][0-9]*$ ]]; then
    echo "bench.sh: --repetitions takes a number of at least 1" >&2
    exit 2
fi

bash "$root/scripts/install-deps.sh" build test

# The tree's own benchmarks through the "bench" preset, in the source folder,
# where the presets are read (the benchmark flags may name files in the
# caller's folder).
build_own() {
    (
        cd "$root"
        echo "==> Configuring build/bench (preset bench: Release)"
        cmake --preset bench
        echo "==> Building $* with $jobs jobs"
        cmake --build --preset bench --target "$@" --parallel "$jobs"
    )
}

if [[ -n $against ]]; then
    if ! commit=$(git -C "$root" rev-parse --verify --quiet "$against^{commit}"); then
        echo "bench.sh: $against names no commit" >&2
        exit 2
    fi
    # One folder per base commit, kept, so that a later run builds only what
    # changed. A base may predate the presets: it is configured by flags.
    base="$root/build-bench-base/${commit:0:12}"
    if [[ $(cat "$base/src/.commit" 2>/dev/null) != "$commit" ]]; then
        echo "==> Sources of $against ($commit) into $base/src"
        rm -rf "$base/src"
        mkdir -p "$base/src"
        git -C "$root" archive "$commit" | tar -x -C "$base/src"
        echo "$commit" >"$base/src/.commit"
    fi
    echo "==> Configuring $base/build (Release)"
    cmake -S "$base/src" -B "$base/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLOGGERVIEW_BUILD_BENCH=ON -DLOGGERVIEW_BUILD_TESTS=OFF
    echo "==> Building the base's benchmarks with $jobs jobs"
    cmake --build "$base/build" --target loggerview_bench --parallel "$jobs"
    build_own loggerview_bench
else
    build_own loggerview_bench loggerview_process_bench bare_widget loggerview
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Runs the base and the new in-process benchmarks in turn under the given
# prefix (empty, or taskset), then compares them.
run_against() {
    local title=$1
    shift
    local tag=${title// /-}
    local base_runs=() new_runs=()
    echo "==> In-process benchmarks of base and new in turn, $repetitions times each"
    for ((i = 1; i <= repetitions; ++i)); do
        for side in base new; do
            local binary="$build/bench/loggerview_bench"
            if [[ $side == base ]]; then binary="$base/build/bench/loggerview_bench"; fi
            local out="$tmp/$tag-$side-$i.json"
            if ! "$@" env QT_QPA_PLATFORM=offscreen "$binary" --benchmark_repetitions=1 \
                --benchmark_out="$out" --benchmark_out_format=json "${flags[@]}" \
                >"$tmp/$tag-$side-$i.log" 2>&1; then
                cat "$tmp/$tag-$side-$i.log" >&2
                echo "bench.sh: the $side benchmarks failed" >&2
                exit 1
            fi
            if [[ $side == base ]]; then base_runs+=("$out"); else new_runs+=("$out"); fi
        done
        echo "  round $i of $repetitions done"
    done
    python3 "$root/scripts/bench-compare.py" "$title" --base "${base_runs[@]}" \
        --new "${new_runs[@]}"
}

# Runs every benchmark under the given prefix (empty, or taskset).
run_all() {
    # Repetitions in random order: a machine that is slower for a while then
    # slows both sides of a ratio alike instead of one of them.
    echo "==> In-process benchmarks (medians of $repetitions repetitions in random order)"
    "$@" env QT_QPA_PLATFORM=offscreen "$build/bench/loggerview_bench" \
        --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true "${flags[@]}"
    echo "==> Whole-process benchmark ($process_runs runs in random order)"
    "$@" "$build/bench/process/loggerview_process_bench" "$build/ui/loggerview" \
        "$build/bench/process/bare_widget" "$process_runs" "${recordings[@]}"
}

# Either kind of run, by the title of its cores and the prefix that sets them.
run() {
    if [[ -n $against ]]; then
        run_against "$@"
    else
        shift
        run_all "$@"
    fi
}

if [[ -z $against ]]; then
    recordings=()
    for records in 512 8190 1000000; do
        "$build/bench/loggerview_bench" --write-recording "$tmp/$records.bin" "$records"
        recordings+=("$tmp/$records.bin")
    done
else
    echo "==> New: the working tree at $(git -C "$root" rev-parse --short HEAD) (changes not" \
        "committed included); base: $against (${commit:0:12})"
fi

echo "==> $(nproc --all) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ $cores != two ]]; then
    echo "==> On all $(nproc) cores"
    run "all cores"
fi
if [[ $cores != all ]]; then
    if (($(nproc) < 2)); then
        echo "==> Fewer than two cores: the two-core run is left out"
    else
        echo "==> On two cores (taskset -c 0,1)"
        run "two cores" taskset -c 0,1
    fi
fi
echo "==> Load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
