#!/usr/bin/env bash
# Builds the logger and window tests with sanitizers, each kind in its own
# build folder, and runs them (the end-to-end test excepted): "address" is
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan), "thread" is
# ThreadSanitizer (build-tsan). Any sanitizer report fails the script, also
# one that a test's exit code would hide.
# Usage: sanitize.sh [address|thread]...   (default: both)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
kinds=("$@")
((${#kinds[@]} > 0)) || kinds=(address thread)

# Reports go to files as well, so one in any process is seen. The folder is
# open to all: one test runs as an unprivileged user.
reports=$(mktemp -d)
chmod 1777 "$reports"
trap 'rm -rf "$reports"' EXIT
common="log_path=$reports/report:log_exe_name=1"
export ASAN_OPTIONS="$common:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"
# Qt is not built with ThreadSanitizer: what it synchronises inside itself is
# invisible, and the suppressions name those places, never our own code.
export TSAN_OPTIONS="$common:suppressions=$root/scripts/tsan.supp:second_deadlock_stack=1"
# No leak suppressions: LeakSanitizer reports nothing in Qt or the system
# libraries either. Should it one day, suppress by library in a file, never
# our own code.
# Fewer cycles of the long-use test: sanitized runs are several times slower,
# and the sanitizers, not the memory curve, are the check here.
export LOGGERVIEW_LONGUSE_CYCLES=300

# Usage: run_tests BUILD_FOLDER NAME FLAGS
run_tests() {
    local build=$1 name=$2 flags=$3 status=0
    echo "==> Configuring $build ($name)"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
        -DLOGGERVIEW_BUILD_BENCH=OFF -DLOGGERVIEW_BUILD_FUZZ=OFF >/dev/null
    echo "==> Building with $jobs jobs"
    # Test discovery runs the GoogleTest binaries during the build already.
    cmake --build "$build" --parallel "$jobs"
    echo "==> Running the tests under $name (without e2e)"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" -LE e2e || status=$?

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
    address)
        run_tests "$root/build-asan" "ASan, UBSan" \
            "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
        ;;
    thread)
        run_tests "$root/build-tsan" "TSan" "-fsanitize=thread -fno-omit-frame-pointer"
        ;;
    *)
        echo "usage: $0 [address|thread]..." >&2
        exit 2
        ;;
    esac
done
