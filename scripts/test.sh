#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything (the "dev"
# preset, in build/dev, benchmarks built but not run) and runs all tests, the
# end-to-end test under its own X server included, and the library's tests
# built for Windows under Wine; then fuzzes the library for about a minute and
# runs the tests again under sanitizers (address and undefined behaviour, then
# threads).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" # the presets are read from the current folder

bash scripts/install-deps.sh build test

echo "==> Configuring build/dev (preset dev)"
cmake --preset dev
echo "==> Building"
cmake --build --preset dev
echo "==> Running the tests"
ctest --preset all --parallel "$(nproc)"
echo "==> The library's tests built for Windows and run under Wine"
bash scripts/windows-test.sh
echo "==> Fuzzing the library (about a minute)"
bash scripts/fuzz.sh
echo "==> Tests under AddressSanitizer and UndefinedBehaviorSanitizer, then ThreadSanitizer"
bash scripts/sanitize.sh
