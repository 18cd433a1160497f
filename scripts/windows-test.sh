#!/usr/bin/env bash
# Builds the library and its GoogleTest tests for 64-bit Windows with
# MinGW-w64 (the "mingw" preset, in build/mingw; GoogleTest first, from the
# sources of Debian's googletest package, in build/mingw-googletest) and runs
# them under Wine: in a Wine prefix of its own in build/mingw, without a
# display, and with no Wine process left running afterwards. Needs the
# packages of scripts/install-deps.sh test.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" # the presets are read from the current folder
build="$root/build/mingw"
googletest="$root/build/mingw-googletest" # where the preset's GTest_DIR points
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
googletest_source=/usr/src/googletest
# Debian's wine64 package keeps its binaries in Wine's library folder.
wine_dir=/usr/lib/wine

for needed in "$wine_dir/wine64" "$wine_dir/wineserver" "$googletest_source/CMakeLists.txt"; do
    if [[ ! -e $needed ]]; then
        echo "windows-test: $needed is missing; run scripts/install-deps.sh test" >&2
        exit 1
    fi
done

# As in the test preset "mingw", which the tests run with.
source "$root/scripts/wine-env.sh" "$build/wine"

# Not a preset: a project of its own, built with the same toolchain.
echo "==> Building GoogleTest for Windows in $googletest"
cmake -S "$googletest_source" -B "$googletest/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
    -DCMAKE_INSTALL_PREFIX="$googletest/install" -Wno-dev >/dev/null
cmake --build "$googletest/build"
cmake --install "$googletest/build" >/dev/null

echo "==> Building the library and its tests for Windows in build/mingw (preset mingw)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw

# Made once before the tests, which would otherwise race to make it.
echo "==> Preparing the Wine prefix $WINEPREFIX"
if ! "$wine_dir/wine64" wineboot --init >"$build/wineboot.log" 2>&1; then
    cat "$build/wineboot.log" >&2
    echo "windows-test: Wine could not prepare its prefix (output above)" >&2
    exit 1
fi

echo "==> Running the tests under Wine"
ctest --preset mingw --parallel "$(nproc)"

# Each executable's summary, then what was skipped on Windows and why (the
# line after "Skipped").
log="$build/Testing/Temporary/LastTest.log"
echo "==> Under Wine:"
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^\[  (PASSED|SKIPPED|FAILED) +\] [0-9]+ test/ { sub(/, listed below:$/, ""); print "    " name ": " $0 }' "$log"
echo "==> Skipped on Windows:"
awk '/^\[ RUN      \]/ { test = $4 } /: Skipped$/ { getline reason; print "    " test ": " reason }' "$log"
