#!/usr/bin/env bash
# Builds the logger and window tests with sanitizers, each kind in its own
# build folder, and runs them (the end-to-end test excepted): "address" is
# AddressSanitizer with UndefinedBehaviorSanitizer (preset asan, in
# build/asan), "thread" is ThreadSanitizer (preset tsan, in build/tsan). The
# sanitizers' options are those of the presets. Any sanitizer report fails the
# script, also one that a test's exit code would hide.
# Usage: sanitize.sh [address|thread]...   (default: both)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" # the presets are read from the current folder
kinds=("$@")
((${#kinds[@]} > 0)) || kinds=(address thread)

# Reports go to files as well, so one in any process is seen; the presets add
# their options to these. The folder is open to all: one test runs as an
# unprivileged user.
reports=$(mktemp -d)
chmod 1777 "$reports"
trap 'rm -rf "$reports"' EXIT
common="log_path=$reports/report:log_exe_name=1"
export ASAN_OPTIONS=$common UBSAN_OPTIONS=$common TSAN_OPTIONS=$common
# No leak suppressions: LeakSanitizer reports nothing in Qt or the system
# libraries either. Should it one day, suppress by library in a file, never
# our own code. Qt is not built with ThreadSanitizer: what it synchronises
# inside itself is invisible, and scripts/tsan.supp names those places, never
# our own code. The presets also run fewer cycles of the long-use test:
# sanitized runs are several times slower, and the sanitizers, not the memory
# curve, are the check here.

# Usage: run_tests PRESET NAME
run_tests() {
    local preset=$1 name=$2 status=0
    echo "==> Configuring build/$preset (preset $preset: $name)"
    cmake --preset "$preset" >/dev/null
    echo "==> Building"
    # Test discovery runs the GoogleTest binaries during the build already.
    cmake --build --preset "$preset"
    echo "==> Running the tests under $name (without e2e)"
    ctest --preset "$preset" --parallel "$(nproc)" || status=$?

    if compgen -G "$reports/report*" >/dev/null; then
        for report in "$reports"/report*; do
            echo "---- $(basename "$report")"
            cat "$report"
        done
        echo "sanitize.sh: $name reports above" >&2
        exit 1
    fi
    if ((status != 0)); then
        echo "sanitize.sh: tests failed under $name" >&2
        exit "$status"
    fi
    echo "==> No $name reports"
}

for kind in "${kinds[@]}"; do
    case $kind in
    address) run_tests asan "ASan, UBSan" ;;
    thread) run_tests tsan TSan ;;
    *)
        echo "usage: $0 [address|thread]..." >&2
        exit 2
        ;;
    esac
done
