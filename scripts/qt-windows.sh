#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's source of qt6-base, once: Core,
# Gui, Widgets and Test as DLLs, the platform plugins windows, offscreen and
# minimal and the windowsvista style, with MinGW-w64's POSIX-thread compilers
# and Debian's own moc, rcc and uic as host tools. The result is kept outside
# the checkout, in
#   ${XDG_CACHE_HOME:-~/.cache}/loggerview/qt-windows/<version>-<options hash>
# and reused while Qt's version (that of the installed qt6-base-dev-tools) and
# the options stay the same. Prints the prefix as its last line.
#
# The source comes through apt from the machine's own sources, turned into
# deb-src entries of the same addresses, suites and keyrings in a list and a
# state folder of this script's own: the machine's apt configuration stays
# as it is. Needs the packages of scripts/install-deps.sh windows.
#
# Environment: JOBS (default: the number of cores), LOGGERVIEW_QT_CACHE (the
# folder holding the builds, default as above).
set -euo pipefail

jobs=${JOBS:-$(nproc)}
cache=${LOGGERVIEW_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/loggerview/qt-windows}
triple=x86_64-w64-mingw32

fail() {
    echo "qt-windows: $*" >&2
    exit 1
}
step() { echo "==> qt-windows: $*" >&2; }

for tool in "$triple-g++-posix" "$triple-gcc-posix" "$triple-windres" dpkg-source apt-get cmake ninja; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh windows"
done
[[ -f /usr/$triple/lib/libz.dll.a ]] || fail "MinGW's zlib is missing; run scripts/install-deps.sh windows"

# Qt's cross build needs host tools of exactly its own version.
version=$(dpkg-query -W -f='${db:Status-Status} ${source:Version}\n' qt6-base-dev-tools 2>/dev/null |
    awk '$1 == "installed" { print $2 }')
[[ -n $version ]] || fail "qt6-base-dev-tools is missing; run scripts/install-deps.sh windows"

# Everything the program does not need is left out; the notes say why the
# less obvious ones are.
options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_zstd=OFF
    # Debian's tarball has no wintab headers, and MinGW none either.
    -DFEATURE_tabletevent=OFF
    # Without Direct2D only GDI's fonts link (6.4's default on Windows anyway).
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF
    -DFEATURE_system_zlib=ON
)
compiler=$("$triple-g++-posix" --version | head -n 1)
hash=$(printf '%s\n' "${options[@]}" "$compiler" | sha256sum | cut -c1-12)
prefix="$cache/${version//[:~+]/_}-$hash"

if [[ -f $prefix/.complete ]]; then
    step "reusing Qt $version for Windows in $prefix"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
exec {lock}>"$cache/.lock"
flock "$lock"
# Another run may have built it while this one waited.
if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
fi

work="$cache/work-$hash"
rm -rf "$work" "$prefix"
mkdir -p "$work"

# --- The source, through a private apt -----------------------------------
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
rm -f "$apt_dir/sources.list.d/"*
eval "$(apt-config shell machine_list Dir::Etc::sourcelist/f machine_parts Dir::Etc::sourceparts/d)"
# One-line entries: "deb [options] uri suite components" → "deb-src …".
for list in "$machine_list" "$machine_parts"/*.list; do
    [[ -f $list ]] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/sources.list"
done
# deb822 entries: the same stanzas with Types: deb-src.
for sources in "$machine_parts"/*.sources; do
    [[ -f $sources ]] || continue
    awk 'tolower($0) ~ /^types:/ {
             print ($0 ~ /[[:space:]]deb([[:space:]]|$)/) ? "Types: deb-src" : "Types: none"; next
         }
         { print }' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
done
grep -qs . "$apt_dir/sources.list" "$apt_dir/sources.list.d/"* ||
    fail "no deb entries in $machine_list or $machine_parts"

apt_options=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
)
# As root apt fetches as the user _apt, who may not enter a home folder.
if ((EUID == 0)); then
    apt_options+=(-o APT::Sandbox::User=root)
fi
step "fetching the source of qt6-base $version"
apt-get "${apt_options[@]}" -q update >"$work/apt-update.log" 2>&1 ||
    { cat "$work/apt-update.log" >&2; fail "apt-get update failed (output above)"; }
(cd "$work" && apt-get "${apt_options[@]}" -q source --download-only "qt6-base=$version") \
    >"$work/apt-source.log" 2>&1 ||
    { cat "$work/apt-source.log" >&2; fail "apt-get source failed (output above)"; }
# Unpacked with Debian's patches applied.
dpkg-source -x "$work"/qt6-base_*.dsc "$work/source" >"$work/dpkg-source.log" 2>&1 ||
    { cat "$work/dpkg-source.log" >&2; fail "dpkg-source failed (output above)"; }

# --- The build ----------------------------------------------------------
# Kept with the result, since Qt's own toolchain file loads it again for
# every program built against it.
mkdir -p "$prefix/lib/cmake"
toolchain="$prefix/lib/cmake/mingw-w64-x86_64-posix.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

step "configuring Qt $version for Windows (log: $work/configure.log)"
cmake -S "$work/source" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; fail "configuring Qt failed (end of the log above)"; }

step "building with $jobs jobs (log: $work/build.log)"
TIMEFORMAT="qt-windows: build took %0R s, %0U s user and %0S s system CPU"
time {
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; fail "building Qt failed (end of the log above)"; }
}
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    { tail -n 40 "$work/install.log" >&2; fail "installing Qt failed (end of the log above)"; }

printf '%s\n' "qt6-base $version" "$compiler" "${options[@]}" >"$prefix/.complete"
rm -rf "$work"
step "Qt $version for Windows in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
