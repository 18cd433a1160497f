# Sourced by the Windows scripts: Wine quiet, headless and without the offer
# to install its .NET and HTML engines (which would wait for an answer), in
# the prefix given as $1; UTF-8 holds every name Windows' UTF-16 can hold
# (Windows' code page there stays 1252). Ending the prefix's Wine server at
# exit ends every Wine process of the prefix. Needs $wine_dir.
export WINEPREFIX="$1"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
end_wine() {
    "$wine_dir/wineserver" -k 2>/dev/null || true
    "$wine_dir/wineserver" -w 2>/dev/null || true
}
trap end_wine EXIT
