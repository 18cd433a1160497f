#!/usr/bin/env bash
# Installs what the build needs, builds the program (Release) and starts it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

bash "$root/scripts/install-deps.sh" build

echo "==> Configuring $build (Release)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLOGGERVIEW_BUILD_TESTS=OFF
echo "==> Building loggerview with $(nproc) jobs"
cmake --build "$build" --target loggerview --parallel "$(nproc)"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "run: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
    echo "run: the program is built: $build/ui/loggerview" >&2
    exit 1
fi

echo "==> Starting $build/ui/loggerview"
exec "$build/ui/loggerview"
