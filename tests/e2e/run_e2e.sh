#!/usr/bin/env bash
# Drives the program as a user would, in a real X server with a window
# manager: load a recording through the open dialog, switch the height series
# off, cancel the dialog, resize the window, and check caption, chart and the
# chart's size on the way. Usage: run_e2e.sh PROGRAM OUTPUT_DIR RECORDING
# Screenshots and the program's output are kept in OUTPUT_DIR/e2e.
set -euo pipefail

program=$1
out=$2/e2e
recording=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pixels=(python3 "$here/pixels.py")
timeout=20 # seconds for every wait

# Layout of the window in pixels at 96 dpi (15 twips a pixel).
button=(8 16 321 41)   # "Datei Laden"
height_box=(352 16)    # "Höhe"
chart_top=64
bar_height=25          # status bar, 375 twips
chart_less=139         # chart height = outer height - (960 + 3 * 375) / 15

rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
pids=()
program_pid=""
window=""
unset DISPLAY XAUTHORITY
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

step() { echo "==> $*"; }
fail() {
    echo "FAIL: $*" >&2
    if [[ -n ${DISPLAY:-} ]]; then
        xwininfo -root -tree >"$out/windows.txt" 2>&1 || true
        echo "visible windows:" >&2
        xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/^/    /' >&2 || true
    fi
    echo "screenshots, window tree and program output are in $out" >&2
    exit 1
}

# Polls CMD every 0.1 s until it succeeds; fails with DESCRIPTION at the deadline.
wait_for() {
    local description=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        if [[ -n $program_pid ]] && ! kill -0 "$program_pid" 2>/dev/null; then
            fail "the program ended while waiting for $description"
        fi
        if ((SECONDS >= deadline)); then
            shot "timeout"
            fail "waited ${timeout} s for $description (caption: \"$(caption)\")"
        fi
        sleep 0.1
    done
}

# Screenshot of the whole screen: PPM for measuring, PNG to look at.
shot() {
    import -window root -depth 8 "ppm:$out/$1.ppm" 2>/dev/null || return 0
    convert "$out/$1.ppm" "$out/$1.png" 2>/dev/null || true
}

# Takes screenshots until two in a row agree inside the chart, so that
# measurements see a finished drawing.
settled_shot() {
    local name=$1 deadline=$((SECONDS + timeout)) previous=""
    while ((SECONDS < deadline)); do
        import -window root -depth 8 "ppm:$tmp/now.ppm"
        if [[ -n $previous ]] &&
            [[ $("${pixels[@]}" differ "$previous" "$tmp/now.ppm" "${chart_box[@]}") == 0 ]]; then
            mv "$tmp/now.ppm" "$out/$name.ppm"
            convert "$out/$name.ppm" "$out/$name.png"
            return
        fi
        mv "$tmp/now.ppm" "$tmp/before.ppm"
        previous=$tmp/before.ppm
        sleep 0.3
    done
    shot "$name"
    fail "the chart kept changing for ${timeout} s ($name)"
}

caption() { xdotool getwindowname "$window" 2>/dev/null; }
caption_is() { [[ $(caption) == "$1" ]]; }
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_shown() { window=$(visible_window '^Form1$') && [[ -n $window ]]; }
dialog_shown() { dialog=$(visible_window '^Öffnen$') && [[ -n $dialog ]]; }
dialog_gone() { [[ -z $(visible_window '^Öffnen$') ]]; }
dialog_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$dialog" ]]; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
has_frame() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

# Client position and size, frame extents, outer size of the window.
measure_window() {
    local info extents
    info=$(xwininfo -id "$window")
    client_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    client_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    client_w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    client_h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')
    read -r frame_l frame_r frame_t frame_b <<<"$extents"
    outer_w=$((client_w + frame_l + frame_r))
    outer_h=$((client_h + frame_t + frame_b))
    # The window manager's frame window, to agree with the extents it announces.
    local frame
    frame=$(xwininfo -children -id "$window" | awk '/Parent window id:/ {print $4}')
    read -r frame_w frame_h <<<"$(xwininfo -id "$frame" |
        awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')"
}

# The chart is the largest native child window whose top left corner lies at
# (0, chart_top) in the client area; prints "width height".
chart_size() {
    xwininfo -tree -id "$window" |
        awk -v x="$client_x" -v y="$((client_y + chart_top))" '
            $1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+ +[+-][0-9]+[+-][0-9]+$/) {
                split(substr($0, RSTART), g, /[ x+]+/)
                if (g[5] == x && g[6] == y && g[1] * g[2] > best) { best = g[1] * g[2]; size = g[1] " " g[2] }
            }
            END { if (size != "") print size }'
}

chart_follows_rule() {
    measure_window
    read -r chart_w chart_h <<<"$(chart_size)" || true
    [[ $frame_w == "$outer_w" && $frame_h == "$outer_h" ]] &&
        [[ ${chart_w:-} == "$outer_w" && ${chart_h:-} == $((outer_h - chart_less)) ]]
}

check_chart_size() {
    local deadline=$((SECONDS + timeout))
    until chart_follows_rule; do
        if ((SECONDS >= deadline)); then
            shot "chart-size"
            fail "$1: chart is ${chart_w:-?}x${chart_h:-?}, expected ${outer_w}x$((outer_h - chart_less))" \
                "(outer ${outer_w}x${outer_h}, client ${client_w}x${client_h}," \
                "frame extents $frame_l,$frame_r,$frame_t,$frame_b, frame window ${frame_w}x${frame_h})"
        fi
        sleep 0.1
    done
    echo "    chart ${chart_w}x${chart_h} for outer size ${outer_w}x${outer_h}"
    # The part of the chart that can be seen: inside the client area, above the status bar.
    chart_box=("$client_x" "$((client_y + chart_top))" "$client_w" "$((client_h - chart_top - bar_height))")
}

click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
click_button() { click_at $((client_x + button[0] + button[2] / 2)) $((client_y + button[1] + button[3] / 2)); }
click_height() { click_at $((client_x + height_box[0] + 8)) $((client_y + height_box[1] + 8)); }

open_dialog() {
    click_button
    wait_for "the open dialog" dialog_shown
    wait_for "the open dialog to take the keyboard" dialog_active
}

# "count left top right bottom" of the yellow series, legend marker left out.
series_yellow() { "${pixels[@]}" yellow "$out/$1.ppm" "${chart_box[@]}" "${legend_box[@]}"; }

[[ -x $program ]] || fail "no program at $program"
[[ -f $recording ]] || fail "no recording at $recording"
path="$tmp/Fahrt [1] test.bin"
cp "$recording" "$path"

step "Starting Xvfb, openbox and $(basename "$program")"
# Only clients with the cookie may connect. The server takes every cookie in
# its file whatever the display number, the clients look for theirs by number.
export XAUTHORITY=$tmp/Xauthority
cookie=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
: >"$XAUTHORITY"
xauth -q add :0 . "$cookie"
exec {display_fd}>"$tmp/display"
Xvfb -displayfd "$display_fd" -auth "$XAUTHORITY" -screen 0 1600x1000x24 -dpi 96 \
    -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
exec {display_fd}>&-
display_known() { [[ -s $tmp/display ]]; }
wait_for "Xvfb to take a display" display_known
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY
xauth -q add "$DISPLAY" . "$cookie"
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
wait_for "openbox" wm_running

export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
env -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_USE_NATIVE_WINDOWS=1 \
    QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_ENABLE_HIGHDPI_SCALING=0 \
    "$program" >"$out/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_for 'the window "Form1"' window_shown
wait_for "the window frame" has_frame

step "Chart size at start"
check_chart_size "at start"
settled_shot 01-start
# Before a load only the legend marker of series h is yellow.
read -r count left top right bottom <<<"$("${pixels[@]}" yellow "$out/01-start.ppm" "${chart_box[@]}")"
((count > 0)) || fail "no yellow legend marker at start"
legend_box=($((left - 2)) $((top - 2)) $((right - left + 5)) $((bottom - top + 5)))
echo "    legend marker of h at ${left},${top}..${right},${bottom}"

step "Loading \"$path\" through the open dialog"
open_dialog
shot 02-dialog
xdotool type --delay 15 "$path"
xdotool key Return
# A completion list over the file name can take the first Return.
deadline=$((SECONDS + 3))
until dialog_gone || ((SECONDS >= deadline)); do sleep 0.1; done
dialog_gone || xdotool key Return
wait_for "the dialog to close" dialog_gone
loaded_caption() { caption_is " [$path]"; }
wait_for "the caption \" [$path]\"" loaded_caption
settled_shot 03-loaded
measure_window
convert "$out/03-loaded.ppm" -crop "${outer_w}x${outer_h}+$((client_x - frame_l))+$((client_y - frame_t))" \
    +repage "$out/loaded-window.png"
read -r count left top right bottom <<<"$(series_yellow 03-loaded)"
echo "    yellow series: $count pixels in rows $top..$bottom, columns $left..$right"
((count > 0)) || fail "no yellow height series after the load"
((bottom - top + 1 > 2)) || fail "the height series is flat right after the load (rows $top..$bottom)"
loaded_left=$left loaded_right=$right

step 'Switching "Höhe" off'
click_height
settled_shot 04-height-off
read -r count left top right bottom <<<"$(series_yellow 04-height-off)"
echo "    yellow series: $count pixels in rows $top..$bottom, columns $left..$right"
((count > 0)) || fail "the height series vanished instead of lying flat at zero"
((bottom - top + 1 <= 2)) || fail "the height series is not flat (rows $top..$bottom)"
((right - left >= (loaded_right - loaded_left) * 8 / 10)) ||
    fail "the flat height series covers only columns $left..$right (before: $loaded_left..$loaded_right)"
read -r count _ <<<"$("${pixels[@]}" yellow "$out/04-height-off.ppm" "${legend_box[@]}")"
((count > 0)) || fail "the legend marker of h is gone"
caption_is " [$path]" || fail "the caption changed to \"$(caption)\""

step "Opening the dialog again and cancelling it"
open_dialog
xdotool key Escape
wait_for "the dialog to close after Escape" dialog_gone
settled_shot 05-cancelled
caption_is " [$path]" || fail "cancelling changed the caption to \"$(caption)\""
changed=$("${pixels[@]}" differ "$out/04-height-off.ppm" "$out/05-cancelled.ppm" "${chart_box[@]}")
echo "    $changed chart pixels changed"
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "cancelling changed $changed pixels of the chart"

step "Resizing the window"
xdotool windowsize "$window" 900 560
check_chart_size "after resizing to 900x560"
settled_shot 06-resized

step "Zooming into the chart's middle with a rubber band"
mid_y=$((client_y + chart_top + chart_box[3] / 2))
aside() { xdotool mousemove --sync $((client_x + 2)) $((client_y + 4)); } # over no chart
xdotool mousemove --sync $((client_x + chart_box[2] * 3 / 10)) "$mid_y" mousedown 1 \
    mousemove --sync $((client_x + chart_box[2] * 45 / 100)) "$mid_y" \
    mousemove --sync $((client_x + chart_box[2] * 6 / 10)) "$mid_y" mouseup 1
aside
settled_shot 07-zoomed
changed=$("${pixels[@]}" differ "$out/06-resized.ppm" "$out/07-zoomed.ppm" "${chart_box[@]}")
echo "    $changed chart pixels changed"
((changed > chart_box[2] * chart_box[3] / 50)) || fail "the rubber band did not zoom ($changed pixels changed)"
caption_is " [$path]" || fail "zooming changed the caption to \"$(caption)\""

step "Escape shows the whole recording again"
xdotool key Escape
settled_shot 08-whole
changed=$("${pixels[@]}" differ "$out/06-resized.ppm" "$out/08-whole.ppm" "${chart_box[@]}")
echo "    $changed chart pixels differ from before the zoom"
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "Escape left $changed pixels changed"

step "Hovering shows the value readout"
hover_x=$((client_x + chart_box[2] / 2))
xdotool mousemove --sync "$hover_x" "$mid_y"
settled_shot 09-readout
measure_window
for shot in 07-zoomed:zoomed-window 09-readout:readout-window; do
    convert "$out/${shot%%:*}.ppm" -crop "${outer_w}x${outer_h}+$((client_x - frame_l))+$((client_y - frame_t))" \
        +repage "$out/${shot##*:}.png"
done
# The box stands right of and below the pointer.
readout_box=($((hover_x + 14)) $((mid_y + 14)) 40 30)
changed=$("${pixels[@]}" differ "$out/08-whole.ppm" "$out/09-readout.ppm" "${readout_box[@]}")
echo "    $changed pixels changed where the readout stands"
((changed > readout_box[2] * readout_box[3] / 2)) || fail "no readout beside the pointer ($changed pixels)"
aside
settled_shot 10-left
changed=$("${pixels[@]}" differ "$out/08-whole.ppm" "$out/10-left.ppm" "${chart_box[@]}")
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "the readout stayed after the pointer left ($changed pixels)"

kill -0 "$program_pid" 2>/dev/null || fail "the program has ended"
step "End-to-end test passed in ${SECONDS} s"
