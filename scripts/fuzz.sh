#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (library only, no window) and runs
# each for a bounded time on a temporary copy of its seed corpus, so the
# repository is never written. Any finding fails the script.
# Usage: fuzz.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-30}
targets=(fuzz_evaluate fuzz_format)

for tool in clang++ ninja cmake; do
    command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool not found" >&2; exit 1; }
done

echo "==> Configuring $build (clang, libFuzzer, ASan, UBSan)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DLOGGERVIEW_BUILD_UI=OFF -DLOGGERVIEW_BUILD_TESTS=OFF \
    -DLOGGERVIEW_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
for target in "${targets[@]}"; do
    corpus="$work/$target"
    cp -r "$root/fuzz/corpus/$target" "$corpus"
    log="$work/$target.log"
    echo "==> Fuzzing $target for ${seconds}s"
    # Findings (crash-*, leak-*, ...) go to the temporary folder as well.
    # max_len covers the largest file the format describes (32767 bytes).
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=32768 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$target-" \
        "$corpus" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz.sh: $target found a fault (log above)" >&2
        failed=1
    fi
    # libFuzzer's final statistics: "stat::average_exec_per_sec: N" and so on.
    stat() { grep -o "stat::$1: *[0-9]*" "$log" | grep -o '[0-9]*$' || echo '?'; }
    echo "    $target: $(stat average_exec_per_sec) exec/s, $(stat number_of_executed_units) runs," \
        "peak RSS $(stat peak_rss_mb) MB, corpus $(find "$corpus" -type f | wc -l) inputs"
done
exit "$failed"
