#!/usr/bin/env bash
# Builds the logger and window tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder and runs them (the
# end-to-end test excepted). Any sanitizer report fails the script, also one
# that a test's exit code would hide.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-asan"
jobs=$(nproc)
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

echo "==> Configuring $build (ASan, UBSan)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DLOGGERVIEW_BUILD_BENCH=OFF -DLOGGERVIEW_BUILD_FUZZ=OFF >/dev/null

# Reports go to files as well, so one in any process is seen. The folder is
# open to all: one test runs as an unprivileged user.
reports=$(mktemp -d)
chmod 1777 "$reports"
trap 'rm -rf "$reports"' EXIT
common="log_path=$reports/report:log_exe_name=1"
export ASAN_OPTIONS="$common:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"
# No leak suppressions: LeakSanitizer reports nothing in Qt or the system
# libraries either. Should it one day, suppress by library in a file, never
# our own code.
# Fewer cycles of the long-use test: sanitized runs are several times slower,
# and LeakSanitizer, not the memory curve, is the check here.
export LOGGERVIEW_LONGUSE_CYCLES=300

echo "==> Building with $jobs jobs"
# Test discovery runs the GoogleTest binaries during the build already.
cmake --build "$build" --parallel "$jobs"

echo "==> Running the tests (without e2e)"
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" -LE e2e || status=$?

if compgen -G "$reports/report*" >/dev/null; then
    for report in "$reports"/report*; do
        echo "---- $(basename "$report")"
        cat "$report"
    done
    echo "sanitize.sh: sanitizer reports above" >&2
    exit 1
fi
if ((status != 0)); then
    echo "sanitize.sh: tests failed" >&2
    exit "$status"
fi
echo "==> No sanitizer reports"
