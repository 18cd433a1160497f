#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything (the "dev"
# preset, in build/dev, benchmarks built but not run) and runs every test, the
# end-to-end test under its own X server included. The checks around the tests
# (Windows, fuzzing, sanitizers, package, fresh root) are scripts/checks.sh.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" # the presets are read from the current folder

bash scripts/install-deps.sh build test

echo "==> Configuring build/dev (preset dev)"
cmake --preset dev
echo "==> Building"
cmake --build --preset dev
echo "==> Running every test"
ctest --preset all --parallel "$(nproc)"
