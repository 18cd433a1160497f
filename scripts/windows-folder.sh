#!/usr/bin/env bash
# Lays out the folder that runs on 64-bit Windows without Qt, as windeployqt
# would: loggerview.exe, the Qt DLLs it loads, the platform plugin and the
# style, the German texts of Qt's own dialogs, MinGW's runtime DLLs, and a
# qt.conf that makes Qt look for all of them in the folder, all stripped;
# then packs it as a zip next to it. Usage: windows-folder.sh BUILD_DIR QT_PREFIX
# (BUILD_DIR: a Windows build of the program, QT_PREFIX: scripts/qt-windows.sh's
# result). Prints the folder as its last line.
set -euo pipefail

build=$(cd "$1" && pwd)
qt=$2
triple=x86_64-w64-mingw32
name=loggerview-windows-x86_64
folder="$build/$name"
translations=/usr/share/qt6/translations

fail() {
    echo "windows-folder: $*" >&2
    exit 1
}
[[ -f $build/loggerview.exe ]] || fail "no $build/loggerview.exe"
[[ -f $translations/qtbase_de.qm ]] || fail "no $translations/qtbase_de.qm; run scripts/install-deps.sh windows"

rm -rf "$folder" "$folder.zip"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"
cp "$build/loggerview.exe" "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
# The German texts of Qt's own dialogs, which the program loads; the same
# file on every system.
cp "$translations/qtbase_de.qm" "$folder/translations/"
cat >"$folder/qt.conf" <<'CONF'
[Paths]
Prefix = .
Plugins = .
Translations = translations
CONF

# The DLLs that the program and the plugins import, and those they import in
# turn, from Qt's and MinGW's folders; Windows' own DLLs are found in none.
gcc_dir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
search=("$qt/bin" "$gcc_dir" "/usr/$triple/lib" "/usr/$triple/bin")
pending=("$folder/loggerview.exe" "$folder/platforms/qwindows.dll" "$folder/styles/qwindowsvistastyle.dll")
while ((${#pending[@]} > 0)); do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        [[ -e $folder/$dll ]] && continue
        for dir in "${search[@]}"; do
            if [[ -f $dir/$dll ]]; then
                cp "$dir/$dll" "$folder/"
                pending+=("$folder/$dll")
                break
            fi
        done
    done < <("$triple-objdump" -p "$file" | awk '/DLL Name:/ { print $3 }')
done

# Without debug information and symbols, which stay in the build folder:
# Qt's, MinGW's and the program's own binaries carry them.
find "$folder" -type f \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-all {} +

(cd "$build" && zip -qr "$name.zip" "$name")
echo "windows-folder: $(find "$folder" -type f | wc -l) files, $(du -sh "$folder" | cut -f1);" \
    "$name.zip $(du -h "$build/$name.zip" | cut -f1)" >&2
echo "$folder"
