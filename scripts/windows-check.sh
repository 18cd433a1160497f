#!/usr/bin/env bash
# The whole program for 64-bit Windows: Qt from Debian's sources
# (scripts/qt-windows.sh, built once and cached), the program and the
# window's tests cross-built against it in build-windows/ui, the window's
# tests under Wine on the offscreen platform, the folder that runs without Qt
# and its zip (scripts/windows-folder.sh), and the window started from that
# folder under Wine's windows platform on an Xvfb of its own, with its
# caption and status texts read under an English and a German locale
# (tests/e2e/run_e2e_wine.sh). The library's tests for Windows are
# scripts/windows-test.sh. Leaves no Wine process running.
# Environment: JOBS (default: the number of cores).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-windows/ui"
jobs=${JOBS:-$(nproc)}
wine_dir=/usr/lib/wine
triple=x86_64-w64-mingw32

bash "$root/scripts/install-deps.sh" windows >&2

step() { echo "==> windows-check: $*"; }
TIMEFORMAT="    (%0R s)"

step "Qt for Windows"
time qt=$(JOBS=$jobs bash "$root/scripts/qt-windows.sh" | tail -n 1)

step "Building the program and the window's tests in $build"
time {
    cmake -S "$root" -B "$build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_dir/wine64" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGGERVIEW_BUILD_LOGGER_TESTS=OFF >/dev/null
    cmake --build "$build" --parallel "$jobs"
}

# In a prefix of its own.
source "$root/scripts/wine-env.sh" "$build/wine"

# A German locale for Wine (tst_form1_germanlocale), which the machine need
# not have generated, next to the UTF-8 one used otherwise.
export LOCPATH="$build/locale"
if [[ ! -d $LOCPATH/de_DE.UTF-8 ]]; then
    mkdir -p "$LOCPATH"
    cp -r /usr/lib/locale/C.utf8 "$LOCPATH/"
    localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8"
fi

if [[ ! -f $WINEPREFIX/.ready ]]; then
    step "Preparing the Wine prefix $WINEPREFIX"
    time bash "$root/scripts/wine-prefix.sh" >"$build/wineboot.log" 2>&1 ||
        { cat "$build/wineboot.log" >&2; echo "windows-check: no Wine prefix (output above)" >&2; exit 1; }
    touch "$WINEPREFIX/.ready"
fi
# One server for all tests: each would otherwise wait seconds for it to end.
"$wine_dir/wineserver" -p
# Wine's device services start with the first program that opens a device
# (NUL, say) and would keep that test's output open, so ctest would wait for
# them; started here, they hold nothing of ctest's.
"$wine_dir/wine64" cmd /c "type NUL" </dev/null >/dev/null 2>&1 || true

step "The window's tests under Wine (offscreen platform)"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
gcc_dir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
WINEPATH="$(windows_path "$qt/bin");$(windows_path "$gcc_dir");$(windows_path "/usr/$triple/lib");$(windows_path "/usr/$triple/bin")"
export WINEPATH
# Qt Test writes to the debugger's output when a program has no console.
export WINEQT_FORCE_STDERR_LOGGING=1
# Qt's offscreen platform on Windows reads fonts from a folder, by default
# one inside Qt's prefix; the tests measure text in DejaVu, as on Linux.
export WINEQT_QPA_FONTDIR="$(windows_path /usr/share/fonts/truetype/dejavu)"
time ctest --test-dir "$build" --output-on-failure --parallel "$jobs" -L ui --timeout 300
unset WINEPATH

# Each executable's summary, then what was skipped on Windows and why.
log="$build/Testing/Temporary/LastTest.log"
echo "==> Under Wine:"
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^Totals: / { print "    " name ": " $0 }' "$log"
echo "==> Skipped on Windows:"
grep -h '^SKIP   : ' "$log" | sed 's/^SKIP   : /    /' | sort -u || echo "    nothing"

step "The folder that runs on Windows without Qt"
folder=$(bash "$root/scripts/windows-folder.sh" "$build" "$qt" | tail -n 1)

step "The window from that folder under Wine, windows platform, on Xvfb"
"$wine_dir/wineserver" -k 2>/dev/null || true
"$wine_dir/wineserver" -w 2>/dev/null || true
time bash "$root/tests/e2e/run_e2e_wine.sh" "$folder" "$build" "$root/examples/ride.bin" \
    "$build/tst_accessibletexts.exe" "$qt/bin/Qt6Test.dll"
