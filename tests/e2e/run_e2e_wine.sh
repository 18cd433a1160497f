#!/usr/bin/env bash
# The program for Windows as a user starts it: from its folder (nothing else
# on the path), under Wine on Wine's windows platform, in an Xvfb of its own
# without a window manager (Wine draws the frames). The window "Form1" shows
# at its design size, a recording loads through the open dialog, the caption
# names it, and a toggle of "Höhe" reads the file again. Then the caption and
# the status texts as assistive technology reads them, under an English and a
# German locale: TEXTS_TEST (tst_accessibletexts.exe) runs on the windows
# platform from a copy of the folder that has Qt's test library besides.
# (Wine 8.0 cannot serve them to a UI Automation client in another process:
# it reads the window's name, but a step to a child waits for ever on Qt's
# thread.) Screenshots and the tests' output land in OUTPUT_DIR/e2e-wine.
# Usage: run_e2e_wine.sh FOLDER OUTPUT_DIR RECORDING TEXTS_TEST QT_TEST_DLL,
# with WINEPREFIX set to a prefix made by scripts/wine-prefix.sh.
set -euo pipefail

folder=$1
out=$2/e2e-wine
recording=$3
texts_test=$4
qt_test_dll=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../../scripts/x-session.sh
source "$here/../../scripts/x-session.sh"
pixels=(python3 "$here/pixels.py")
wine_dir=/usr/lib/wine
: "${WINEPREFIX:?set WINEPREFIX}"
timeout=30 # seconds for every wait; Wine starts slowly

# The design size at 96 dpi (15 twips a pixel), where the chart starts, the
# status bar's height and the box "Höhe" in the client area.
design_w=1161 design_h=713
chart_top=64 chart_less=25
height_box=(352 16)

rm -rf "$out"
mkdir -p "$out"
# Ends every Wine process of the prefix.
end_wine() {
    "$wine_dir/wineserver" -k 2>/dev/null || true
    "$wine_dir/wineserver" -w 2>/dev/null || true
}
begin_session
trap 'end_session end_wine' EXIT
program_pid=""
window=""
unset DISPLAY XAUTHORITY WINEPATH

step() { echo "==> $*"; }
fail() {
    echo "FAIL: $*" >&2
    [[ -n ${DISPLAY:-} ]] && shot failure
    echo "screenshots and the program's output are in $out" >&2
    exit 1
}
wait_for() {
    local description=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        if [[ -n $program_pid ]] && ! kill -0 "$program_pid" 2>/dev/null; then
            fail "the program ended while waiting for $description"
        fi
        ((SECONDS < deadline)) || fail "waited ${timeout} s for $description (caption: \"$(caption)\")"
        sleep 0.2
    done
}
shot() {
    import -window root -depth 8 "ppm:$out/$1.ppm" 2>/dev/null || return 0
    convert "$out/$1.ppm" "$out/$1.png" 2>/dev/null || true
}

# Wine draws the frame inside its X window: borders of one width left,
# right and below, the caption above.
measure_window() {
    read -r win_x win_y win_w win_h <<<"$(xwininfo -id "$window" |
        awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
             /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}')"
    border=$(((win_w - design_w) / 2))
    client_x=$((win_x + border)) client_y=$((win_y + win_h - border - design_h))
}
check_design_size() {
    measure_window
    echo "    X window ${win_w}x${win_h} at ${win_x},${win_y}: client ${design_w}x${design_h} at ${client_x},${client_y}"
    ((border >= 0 && border <= 12 && (win_w - design_w) % 2 == 0)) ||
        fail "the window is ${win_w} pixels wide, not the design's ${design_w} and two borders"
    ((win_h - design_h - 2 * border >= 15 && win_h - design_h - 2 * border <= 40)) ||
        fail "the window is ${win_h} pixels high, not the design's ${design_h}, borders and a caption"
}

# Takes screenshots until two in a row agree inside the window.
settled_shot() {
    local name=$1 deadline=$((SECONDS + timeout)) previous=""
    measure_window
    while ((SECONDS < deadline)); do
        import -window root -depth 8 "ppm:$tmp/now.ppm"
        if [[ -n $previous ]] &&
            [[ $("${pixels[@]}" differ "$previous" "$tmp/now.ppm" "$win_x" "$win_y" "$win_w" "$win_h") == 0 ]]; then
            mv "$tmp/now.ppm" "$out/$name.ppm"
            convert "$out/$name.ppm" "$out/$name.png"
            return
        fi
        mv "$tmp/now.ppm" "$tmp/before.ppm"
        previous=$tmp/before.ppm
        sleep 0.5
    done
    fail "the window kept changing for ${timeout} s ($name)"
}

# Runs a Windows program with only Windows' own folders on the path, in the
# locale LOCALE, for at most SECONDS. Usage: as_user LOCALE SECONDS PROGRAM [ARG...]
as_user() {
    local locale=$1 seconds=$2 program=$3
    shift 3
    (cd "$tmp" && exec env -i PATH=/usr/bin:/bin HOME="$HOME" DISPLAY="$DISPLAY" \
        XAUTHORITY="$XAUTHORITY" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" LANG="$locale" LC_ALL="$locale" ${LOCPATH:+LOCPATH="$LOCPATH"} \
        timeout "$seconds" "$wine_dir/wine64" "$(windows_path "$program")" "$@")
}

# Starts the program from its folder, the locale given as $1.
start_program() {
    as_user "$1" 300 "$folder/loggerview.exe" >>"$out/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    wait_for 'the window "Form1"' window_shown
}
stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    end_wine
    program_pid=""
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

[[ -f $folder/loggerview.exe ]] || fail "no program in $folder"
[[ -f $recording ]] || fail "no recording at $recording"
path="$tmp/Fahrt [1] test.bin"
cp "$recording" "$path"

step "Starting Xvfb"
start_xvfb "$out/xvfb.log" -screen 0 1600x1000x24 -dpi 96

# Loads the recording through the open dialog (Ctrl+O), checks the caption
# and that a toggle draws the height series anew; NAME prefixes the shots.
load_and_toggle() {
    local name=$1
    step "Loading \"$path\" through the open dialog"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key ctrl+o
    wait_for 'the open dialog "Öffnen"' dialog_shown
    sleep 1
    shot "$name-dialog"
    xdotool type --delay 20 "$(windows_path "$path")"
    xdotool key Return
    wait_for "the dialog to close" dialog_gone
    loaded_caption() { caption_is " [$(windows_path "$path")]"; }
    wait_for "the caption \" [$(windows_path "$path")]\"" loaded_caption
    settled_shot "$name-loaded"

    step 'Switching "Höhe" off re-reads the file'
    xdotool mousemove --sync $((client_x + height_box[0])) $((client_y + height_box[1])) click 1
    settled_shot "$name-height-off"
    local changed
    changed=$("${pixels[@]}" differ "$out/$name-loaded.ppm" "$out/$name-height-off.ppm" \
        "$client_x" "$((client_y + chart_top))" "$design_w" "$((design_h - chart_top - chart_less))")
    echo "    $changed pixels changed"
    ((changed > 500)) || fail "switching \"Höhe\" off changed only $changed pixels"
    caption_is " [$(windows_path "$path")]" || fail "the toggle changed the caption to \"$(caption)\""
}

step "Starting loggerview.exe from $folder"
start_program C.UTF-8
settled_shot 01-start
check_design_size
load_and_toggle 02
stop_program

# The test's row for each separator, under a locale that writes it.
texts_folder="$tmp/$(basename "$folder")"
cp -r "$folder" "$texts_folder"
cp "$texts_test" "$qt_test_dll" "$texts_folder/"
test_program="$texts_folder/$(basename "$texts_test")"
for row_locale in point:C.UTF-8 comma:de_DE.UTF-8; do
    row=${row_locale%%:*} locale=${row_locale#*:}
    step "Caption and status texts through Qt's accessibility under $locale (windows platform)"
    report="$out/texts-$row.txt"
    as_user "$locale" 60 "$test_program" -platform windows "captionAndStatusTexts:$row" \
        -o "$(windows_path "$report"),txt" >>"$out/texts.log" 2>&1 ||
        fail "the texts differ under $locale (rc $?): $(grep -E '^(FAIL|SKIP)|^ +(Actual|Expected)' "$report" 2>/dev/null)"
    grep -q "^PASS   : .*captionAndStatusTexts($row)" "$report" ||
        fail "the row $row did not run under $locale: $(grep -E '^(SKIP|FAIL)' "$report" 2>/dev/null)"
    grep '^Totals: ' "$report" | sed 's/^/    /'
    end_wine
done

step "Passed in ${SECONDS} s"
