#!/usr/bin/env bash
# Installs the Debian 12 packages that a group of tasks needs, and only those
# that are missing. Usage: install-deps.sh GROUP...  (groups: build, test)
# Safe to run again: with nothing missing it changes nothing.
set -euo pipefail

# The one list of packages, by group.
declare -A groups=(
    # Compiler, build tools, Qt 6 Widgets and Charts. Qt's CMake config looks
    # for OpenGL headers (libgl-dev); qt6-base-dev pulls them in as well. The
    # German texts of Qt's own dialogs come with qt6-translations-l10n.
    [build]="cmake ninja-build g++ make pkg-config qt6-base-dev qt6-charts-dev libgl-dev qt6-translations-l10n"
    # Unit tests and benchmarks, then the end-to-end test under a real X server:
    # server, window manager, input and window tools, screenshots, a font;
    # clang and its runtimes for the fuzz targets, setpriv for a test run
    # without root rights, desktop-file-validate for the installed entry. The
    # whole-process benchmark watches and types on the X server through Xlib,
    # DAMAGE, MIT-SHM and XTEST.
    [test]="libgtest-dev libbenchmark-dev python3 xvfb xauth openbox xdotool x11-utils imagemagick fonts-dejavu-core clang libclang-rt-14-dev util-linux desktop-file-utils libx11-dev libxext-dev libxdamage-dev libxfixes-dev libxtst-dev"
)

if (($# == 0)); then
    echo "usage: $0 GROUP... (groups: ${!groups[*]})" >&2
    exit 2
fi

wanted=()
for group in "$@"; do
    if [[ -z ${groups[$group]+set} ]]; then
        echo "install-deps: unknown group '$group' (groups: ${!groups[*]})" >&2
        exit 2
    fi
    read -ra packages <<<"${groups[$group]}"
    wanted+=("${packages[@]}")
done

missing=()
for package in "${wanted[@]}"; do
    # One line per installed architecture; any of them will do.
    status=$(dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null || true)
    if ! grep -qx installed <<<"$status"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    echo "==> All packages for '$*' are installed"
    exit 0
fi

if ((EUID == 0)); then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "install-deps: missing packages ${missing[*]}; run as root or install sudo" >&2
    exit 1
fi

echo "==> Installing missing packages: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
