#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (library only, no window; the "fuzz"
# preset, in build/fuzz) and runs each for a bounded time on a temporary copy
# of its seed corpus, so the repository is never written. Any finding fails
# the script.
# Usage: fuzz.sh [SECONDS_PER_RUN]   (default 15: four runs, about a minute)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" # the presets are read from the current folder
build="$root/build/fuzz"
seconds=${1:-15}
# One run a line: target, seed corpus in fuzz/corpus/ ("+large" adds two
# recordings of about 150,000 records and of the size limit), libFuzzer
# options. The
# stepwise evaluation gets files up to the largest of the original format;
# the path the program runs gets files up to the size limit, once growing
# from the small seeds and once mutating the large ones at full length.
runs=(
    "fuzz_evaluate fuzz_evaluate -max_len=32768"
    "fuzz_evaluate_file fuzz_evaluate -max_len=4194304"
    "fuzz_evaluate_file fuzz_evaluate+large -max_len=4194304 -len_control=0"
    "fuzz_format fuzz_format -max_len=32768"
)

for tool in clang++ ninja cmake; do
    command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool not found" >&2; exit 1; }
done

echo "==> Configuring build/fuzz (preset fuzz: clang, libFuzzer, ASan, UBSan)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work # where fuzz_evaluate_file writes its inputs
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A large recording: the 2052-byte seed of 512 records, COPIES times.
# Usage: large_seed FILE COPIES
large_seed() {
    local seed=$root/fuzz/corpus/fuzz_evaluate/recording_512 i
    for ((i = 0; i < $2; ++i)); do cat "$seed"; done >"$1"
}

failed=0
for run in "${runs[@]}"; do
    read -r target seeds options <<<"$run"
    name=$target
    [[ $seeds == *+large ]] && name+=_large
    corpus="$work/$name"
    cp -r "$root/fuzz/corpus/${seeds%+large}" "$corpus"
    if [[ $seeds == *+large ]]; then
        large_seed "$corpus/large_150k" 292
        large_seed "$corpus/large_4mib" 2044 # 4,194,288 bytes, the limit is 4,194,304
    fi
    log="$work/$name.log"
    echo "==> Fuzzing $target on $seeds for ${seconds}s"
    # Findings (crash-*, leak-*, ...) go to the temporary folder as well.
    # shellcheck disable=SC2086 # options are words
    if ! "$build/fuzz/$target" -max_total_time="$seconds" $options -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$name-" \
        "$corpus" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz.sh: $target found a fault (log above)" >&2
        failed=1
    fi
    # libFuzzer's final statistics: "stat::average_exec_per_sec: N" and so on.
    stat() { grep -o "stat::$1: *[0-9]*" "$log" | grep -o '[0-9]*$' || echo '?'; }
    echo "    $name: $(stat average_exec_per_sec) exec/s, $(stat number_of_executed_units) runs," \
        "peak RSS $(stat peak_rss_mb) MB, corpus $(find "$corpus" -type f | wc -l) inputs"
done
exit "$failed"
