#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs all
# tests, the end-to-end test under its own X server included, and the
# library's tests built for Windows under Wine; then fuzzes the library for
# about a minute and runs the tests again under sanitizers (address and
# undefined behaviour, then threads).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-test"
jobs=$(nproc)

bash "$root/scripts/install-deps.sh" build test

# The benchmarks are built (not run) so that they keep compiling.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ -f $root/bench/CMakeLists.txt ]]; then
    options+=(-DLOGGERVIEW_BUILD_BENCH=ON)
fi

echo "==> Configuring $build (RelWithDebInfo)"
cmake -S "$root" -B "$build" -G Ninja "${options[@]}"
echo "==> Building with $jobs jobs"
cmake --build "$build" --parallel "$jobs"
echo "==> Running the tests"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
echo "==> The library's tests built for Windows and run under Wine"
bash "$root/scripts/windows-test.sh"
echo "==> Fuzzing the library (about a minute)"
bash "$root/scripts/fuzz.sh"
echo "==> Tests under AddressSanitizer and UndefinedBehaviorSanitizer, then ThreadSanitizer"
bash "$root/scripts/sanitize.sh"
