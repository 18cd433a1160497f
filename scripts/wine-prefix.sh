#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX ready for Qt programs: Windows 10, Wine's
# own fonts where Windows keeps fonts (Wine does not find them otherwise and
# falls back to a serif font), and frames drawn by Wine itself, since a bare
# Xvfb has no window manager to wait for.
set -euo pipefail
wine_dir=/usr/lib/wine
: "${WINEPREFIX:?set WINEPREFIX}"

"$wine_dir/wine64" wineboot --init
"$wine_dir/wine64" winecfg -v win10
"$wine_dir/wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts/"
"$wine_dir/wineserver" -w
