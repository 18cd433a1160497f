#!/usr/bin/env bash
# Installs the Debian 12 packages that a group of tasks needs, and only those
# that are missing. Usage: install-deps.sh GROUP...  (groups: build, test, package, check)
# Safe to run again: with nothing missing it changes nothing.
set -euo pipefail

# The one list of packages, by group. Each package is installed without the
# ones it only recommends, so a package that the project needs is named even
# when another one recommends it; scripts/fresh-root-check.sh proves the list
# on a bare Debian 12 root.
declare -A groups=(
    # Compiler, build tools, Qt 6 Widgets (the chart is drawn by the program
    # itself) and fontconfig, whose configuration the program reads early.
    # The German texts of Qt's own dialogs come with qt6-translations-l10n.
    [build]="cmake ninja-build g++ qt6-base-dev libfontconfig-dev qt6-translations-l10n"
    # Unit tests and benchmarks, then the end-to-end test under a real X server:
    # server, its cookie tool, window manager, input and window tools,
    # screenshots, the font the pixel checks expect, a session bus with the
    # accessibility bus and Python's AT-SPI bindings; clang and its runtimes for
    # the fuzz targets, desktop-file-validate for the installed entry. The
    # whole-process benchmark watches and types on the X server through Xlib,
    # DAMAGE, MIT-SHM and XTEST, found with pkg-config. The test run without
    # root rights uses setpriv from util-linux, which every Debian system has.
    # The library's tests for Windows: MinGW-w64's compiler with POSIX threads,
    # GoogleTest's sources (the googletest package, which libgtest-dev
    # depends on) and Wine's 64-bit loader to run them.
    [test]="libgtest-dev libbenchmark-dev python3 xvfb xauth openbox xdotool x11-utils imagemagick fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 clang libclang-rt-14-dev desktop-file-utils pkg-config libx11-dev libxext-dev libxdamage-dev libxfixes-dev libxtst-dev g++-mingw-w64-x86-64-posix wine64"
    # The Debian package (scripts/package.sh): dpkg-buildpackage demands
    # build-essential; debhelper runs the build, lintian checks the result.
    [package]="build-essential dpkg-dev debhelper lintian"
    # The whole program for Windows (scripts/qt-windows.sh, windows-check.sh):
    # MinGW-w64 with POSIX threads, its zlib, Debian's moc, rcc and uic for
    # the cross build of Qt, dpkg-source to unpack Qt's source package, Wine
    # with its fonts, DejaVu for the offscreen tests, a German locale to run in, the German Qt texts for
    # the folder and zip to pack it; Xvfb, xdotool and ImageMagick for the
    # window under Wine.
    [windows]="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev qt6-base-dev-tools dpkg-dev xz-utils wine64 fonts-wine fonts-dejavu-core locales qt6-translations-l10n zip unzip xvfb xauth xdotool x11-utils imagemagick python3"
    # What scripts/fresh-root-check.sh needs on the machine that runs it.
    [check]="mmdebstrap xvfb xdotool"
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
