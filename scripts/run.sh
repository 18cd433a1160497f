#!/usr/bin/env bash
# Installs what the build needs, builds the program (the "release" preset, in
# build/release) and starts it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/release/ui/loggerview"

bash "$root/scripts/install-deps.sh" build

# In the source folder, where the presets are read; the program itself starts
# in the caller's folder.
(
    cd "$root"
    echo "==> Configuring build/release (preset release)"
    cmake --preset release
    echo "==> Building loggerview"
    cmake --build --preset release
)

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "run: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
    echo "run: the program is built: $program" >&2
    exit 1
fi

echo "==> Starting $program"
exec "$program"
