#!/usr/bin/env bash
# Drives the program as a user would, in a real X server with a window
# manager: load a recording through the open dialog, switch the height series
# off, use the chart's keys from a check box, cancel the dialog, resize the
# window, zoom, read values, measure a span, drag files and addresses onto it
# from another program, read it as a screen reader does (AT-SPI), start it
# again at a scale factor of 2, and check caption, chart and the chart's size
# on the way. Usage: run_e2e.sh PROGRAM OUTPUT_DIR RECORDING DRAG_SOURCE
# Screenshots and the program's output are kept in OUTPUT_DIR/e2e.
set -euo pipefail

program=$1
out=$2/e2e
recording=$3
drag_source=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../../scripts/x-session.sh
source "$here/../../scripts/x-session.sh"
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
begin_session
program_pid=""
window=""
unset DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS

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

dialog_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$dialog" ]]; }

# Client position and size, frame extents, outer size of the window.
measure_window() {
    read -r client_x client_y client_w client_h frame_l frame_r frame_t frame_b \
        <<<"$(geometry_of "$window")"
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

# Off by at most this many device pixels: at a scale factor of 2 a frame of
# an odd number of pixels has no whole size in the program's logical pixels.
slack=0
near() { (($1 - $2 <= slack && $2 - $1 <= slack)); }
chart_follows_rule() {
    measure_window
    read -r chart_w chart_h <<<"$(chart_size)" || true
    [[ $frame_w == "$outer_w" && $frame_h == "$outer_h" && -n ${chart_w:-} ]] &&
        near "$chart_w" "$outer_w" && near "$chart_h" $((outer_h - chart_less))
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

# "count left top right bottom" of the yellow series in the plot: the legend
# marker left out, and the overview strip of the whole recording under the
# time axis too.
below_plot=110
series_yellow() {
    "${pixels[@]}" yellow "$out/$1.ppm" "${chart_box[0]}" "${chart_box[1]}" "${chart_box[2]}" \
        $((chart_box[3] - below_plot)) "${legend_box[@]}"
}

# What assistive technology reads of the program, one "DEPTH<TAB>ROLE<TAB>NAME"
# a line. Debian's python3, whose GObject bindings (python3-gi) reach AT-SPI.
read_accessible() { /usr/bin/python3 "$here/atspi_tree.py" loggerview >"$tmp/atspi.txt" 2>/dev/null; }
# The description of the chart: its readout, its measured span, or its help.
chart_description() { /usr/bin/python3 "$here/atspi_tree.py" loggerview chart Diagramm 2>/dev/null; }
reads_as() { grep -qxF "$1" "$tmp/atspi.txt"; }
check_reads_as() {
    local line
    for line in "$@"; do
        reads_as "$line" || fail "AT-SPI does not read \"${line//$'\t'/ | }\" (all it reads: $out/$atspi_copy)"
    done
}

# Crops a screenshot to a window with its frame, and as much room right and
# below as given (for a tooltip). Usage: crop_window WINDOW SHOT NAME [W H]
crop_window() {
    local x y w h l r t b
    read -r x y w h l r t b <<<"$(geometry_of "$1")"
    convert "$out/$2.ppm" -crop "$((w + l + r + ${4:-0}))x$((h + t + b + ${5:-0}))+$((x - l))+$((y - t))" \
        +repage "$out/$3.png"
}

# Drags URL from the drag source program onto the screen point X Y of the
# window; the source's answer ("copy", "move", "link" or "ignored") lands in
# drag_answer.
drag_onto_window() {
    local url=$1 x=$2 y=$3 i from_x from_y
    rm -f "$tmp/drag.out"
    "$drag_source" "$url" >"$tmp/drag.out" 2>>"$out/drag-source.log" &
    source_pid=$!
    pids+=("$source_pid")
    wait_for "the drag source" source_shown
    xdotool windowmove "$source" 1380 860
    source_placed() { [[ $(xwininfo -id "$source" | awk '/Absolute upper-left X:/ {print $4}') -ge 1380 ]]; }
    wait_for "the drag source to move aside" source_placed
    from_x=$(($(xwininfo -id "$source" | awk '/Absolute upper-left X:/ {print $4}') + 80))
    from_y=$(($(xwininfo -id "$source" | awk '/Absolute upper-left Y:/ {print $4}') + 40))
    xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
    # In steps, as a hand moves: the window is told of the drag on the way.
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --sync $((from_x + (x - from_x) * i / 8)) $((from_y + (y - from_y) * i / 8))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    drag_ended() { [[ -s $tmp/drag.out ]]; }
    wait_for "the drag to end" drag_ended
    drag_answer=$(head -n 1 "$tmp/drag.out")
}
source_shown() { source=$(visible_window '^drag source$') && [[ -n $source ]]; }
source_gone() { [[ -z $(visible_window '^drag source$') ]]; }
# The source stays a while after a drop, for the data to be fetched.
end_drag_source() {
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
    wait_for "the drag source to close" source_gone
}
no_message_box() { [[ -z $(visible_window '^Auswertung fehlgeschlagen$') ]]; }

start_program() {
    env -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
        LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_USE_NATIVE_WINDOWS=1 \
        QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_ENABLE_HIGHDPI_SCALING=0 \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_CONFIG_HOME="$tmp/config" "$@" \
        "$program" >>"$out/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    wait_for 'the window "Form1"' window_shown
    wait_for "the window frame" has_frame
}

[[ -x $program ]] || fail "no program at $program"
[[ -f $recording ]] || fail "no recording at $recording"
[[ -x $drag_source ]] || fail "no drag source program at $drag_source"
path="$tmp/Fahrt [1] test.bin"
cp "$recording" "$path"

step "Starting Xvfb, openbox and $(basename "$program")"
start_xvfb "$out/xvfb.log" -screen 0 1600x1000x24 -dpi 96
start_openbox "$out/openbox.log"
# A session bus of the test's own, and on it the accessibility bus, started
# before the program so that the program registers with it at once.
exec {bus_fd}>"$tmp/bus"
dbus-daemon --session --nofork --print-address="$bus_fd" >"$out/dbus.log" 2>&1 &
pids+=($!)
exec {bus_fd}>&-
bus_known() { [[ -s $tmp/bus ]]; }
wait_for "the session bus" bus_known
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$tmp/bus")
export DBUS_SESSION_BUS_ADDRESS
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>>"$out/dbus.log" || fail "no accessibility bus (at-spi2-core)"

export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_program

step "The program draws its chart itself"
# Qt Widgets alone: no chart library is loaded.
if grep -q 'libQt6Charts' "/proc/$program_pid/maps"; then
    fail "the program has loaded Qt Charts"
fi

step "Chart size at start"
check_chart_size "at start"
settled_shot 01-start
# Before a load only the legend marker of series h is yellow.
read -r count left top right bottom <<<"$("${pixels[@]}" yellow "$out/01-start.ppm" "${chart_box[@]}")"
((count > 0)) || fail "no yellow legend marker at start"
# The legend's column, from its markers to the chart's right edge: the legend
# stays vertically centred while the layout of the plot changes.
legend_box=($((left - 2)) "${chart_box[1]}" $((chart_box[0] + chart_box[2] - left + 2)) "${chart_box[3]}")
echo "    legend marker of h at ${left},${top}..${right},${bottom}"

step "Read through AT-SPI: a frame, its controls, a status bar of five panels"
wait_for "the program on the accessibility bus" read_accessible
atspi_copy=atspi-start.txt
cp "$tmp/atspi.txt" "$out/$atspi_copy"
check_reads_as $'1\tframe\tForm1' $'2\tpush button\tDatei Laden' $'2\tcheck box\tHöhe' \
    $'2\tcheck box\tGeschwindigkeit' $'2\tstatus bar\tStatusleiste'
panels=$(grep -c $'^3\tlabel\t' "$tmp/atspi.txt" || true)
((panels == 5)) || fail "AT-SPI reads $panels panels in the status bar, not 5"

step "Loading \"$path\" through the open dialog"
open_dialog
shot 02-dialog
crop_window "$dialog" 02-dialog dialog-window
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
crop_window "$window" 03-loaded loaded-window
read -r count left top right bottom <<<"$(series_yellow 03-loaded)"
echo "    yellow series: $count pixels in rows $top..$bottom, columns $left..$right"
((count > 0)) || fail "no yellow height series after the load"
((bottom - top + 1 > 2)) || fail "the height series is flat right after the load (rows $top..$bottom)"
read_accessible || fail "the program left the accessibility bus"
atspi_copy=atspi-loaded.txt
cp "$tmp/atspi.txt" "$out/$atspi_copy"
# Those of examples/ride.bin, which the window's tests read through Qt on
# Linux and under Wine too; the trailing blanks belong to them.
while IFS= read -r text; do
    [[ $text == '#'* ]] || check_reads_as $'3\tlabel\t'"$text"
done <"$here/ride-status.txt"
# The chart, its legend entries that hide and show a series, and the strip
# of the whole recording.
check_reads_as $'2\tchart\tDiagramm' $'3\tcheck box\tZ' $'3\tcheck box\tx' $'3\tcheck box\tV' \
    $'3\tcheck box\th' $'3\tscroll bar\tÜbersicht der Aufzeichnung'

step 'Switching "Höhe" off'
click_height
settled_shot 04-height-off
# Its zeros are not drawn as a measurement: no line, a grey legend entry "h: aus".
read -r count _ <<<"$(series_yellow 04-height-off)"
echo "    yellow series: $count pixels"
((count == 0)) || fail "the switched off height series is still drawn ($count yellow pixels)"
read -r count _ <<<"$("${pixels[@]}" yellow "$out/04-height-off.ppm" "${legend_box[@]}")"
((count == 0)) || fail "the legend entry of the switched off h is still yellow"
read_accessible || fail "the program left the accessibility bus"
atspi_copy=atspi-height-off.txt
cp "$tmp/atspi.txt" "$out/$atspi_copy"
check_reads_as $'3\tcheck box\th: aus'
caption_is " [$path]" || fail "the caption changed to \"$(caption)\""

step "The chart's keys work while the box has the keyboard"
xdotool key plus
settled_shot 04b-key-zoom
changed=$("${pixels[@]}" differ "$out/04-height-off.ppm" "$out/04b-key-zoom.ppm" "${chart_box[@]}")
echo "    $changed chart pixels changed"
((changed > chart_box[2] * chart_box[3] / 50)) || fail "+ did not zoom after a click on a box ($changed pixels)"
xdotool key Escape
settled_shot 04c-key-whole
changed=$("${pixels[@]}" differ "$out/04-height-off.ppm" "$out/04c-key-whole.ppm" "${chart_box[@]}")
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "Escape left $changed pixels changed"
xdotool key equal
settled_shot 04d-key-equal
changed=$("${pixels[@]}" differ "$out/04b-key-zoom.ppm" "$out/04d-key-equal.ppm" "${chart_box[@]}")
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "= did not zoom as + does ($changed pixels differ)"
xdotool key Escape

open_dialog
xdotool key Escape
wait_for "the dialog to close after Escape" dialog_gone
settled_shot 05-cancelled
caption_is " [$path]" || fail "cancelling changed the caption to \"$(caption)\""
changed=$("${pixels[@]}" differ "$out/04-height-off.ppm" "$out/05-cancelled.ppm" "${chart_box[@]}")
echo "    $changed chart pixels changed"
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "cancelling changed $changed pixels of the chart"
# The dialog has been shown, used and closed twice: it kept nothing.
written=$(find "$tmp/config" -type f 2>/dev/null || true)
[[ -z $written ]] || fail "the program wrote settings: $written"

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
crop_window "$window" 07-zoomed zoomed-window
crop_window "$window" 09-readout readout-window
# The box stands right of and below the pointer.
readout_box=($((hover_x + 14)) $((mid_y + 14)) 40 30)
changed=$("${pixels[@]}" differ "$out/08-whole.ppm" "$out/09-readout.ppm" "${readout_box[@]}")
echo "    $changed pixels changed where the readout stands"
((changed > readout_box[2] * readout_box[3] / 2)) || fail "no readout beside the pointer ($changed pixels)"
aside
settled_shot 10-left
changed=$("${pixels[@]}" differ "$out/08-whole.ppm" "$out/10-left.ppm" "${chart_box[@]}")
((changed <= chart_box[2] * chart_box[3] / 1000)) || fail "the readout stayed after the pointer left ($changed pixels)"

step "Shift and a drag measure a span; the chart reads Δt as the file gives it"
click_height # all four series again
wait_for "\"Höhe\" to be read again" chart_description
from_x=$((client_x + chart_box[2] * 35 / 100)) to_x=$((client_x + chart_box[2] * 55 / 100))
xdotool mousemove --sync "$from_x" "$mid_y" keydown shift mousedown 1 \
    mousemove --sync $(((from_x + to_x) / 2)) "$mid_y" mousemove --sync "$to_x" "$mid_y" \
    mouseup 1 keyup shift
aside
settled_shot 10b-span
crop_window "$window" 10b-span span-window
changed=$("${pixels[@]}" differ "$out/10-left.ppm" "$out/10b-span.ppm" "${chart_box[@]}")
echo "    $changed chart pixels changed"
((changed > chart_box[2] * chart_box[3] / 50)) || fail "no span drawn ($changed pixels changed)"
# (Not "description": wait_for has a local of that name.)
span_read() { read_out=$(chart_description) && [[ $read_out == Spanne* ]]; }
wait_for "the chart to read the span" span_read
echo "    $read_out" | cut -c1-110
pattern='Δt = ([0-9]+)\.([0-9]+) s · Datensätze ([0-9]+)–([0-9]+)\.'
[[ $read_out =~ $pattern ]] || fail "the span reads \"$read_out\""
shown_dt="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}" first_row=${BASH_REMATCH[3]} last_row=${BASH_REMATCH[4]}
# The file's interval code counts steps of 1.024 ms; rows lie at r × interval.
code=$(od -An -tu1 -j1 -N1 "$recording" | tr -d ' ')
file_dt=$(python3 -c "print(f'{($last_row - $first_row) * $code * 0.001024:.2f}')")
echo "    rows $first_row..$last_row, interval code $code: Δt $shown_dt s shown, $file_dt s from the file"
[[ $shown_dt == "$file_dt" ]] || fail "the span shows Δt = $shown_dt s, the file gives $file_dt s"
((last_row - first_row > 50)) || fail "the dragged span holds only rows $first_row..$last_row"
xdotool key Delete
span_gone() { read_out=$(chart_description) && [[ $read_out != Spanne* ]]; }
wait_for "the span to go with Delete" span_gone

step "In a narrow window a status text is elided, its tooltip shows it whole"
xdotool windowsize "$window" 600 560
check_chart_size "after resizing to 600x560"
settled_shot 11-narrow
xdotool mousemove --sync $((client_x + client_w - 40)) $((client_y + client_h - bar_height / 2))
tooltip_box=($((client_x + client_w - 40)) $((client_y + client_h + 4)) 200 20)
tooltip_shown() {
    import -window root -depth 8 "ppm:$out/12-tooltip.ppm"
    (($("${pixels[@]}" differ "$out/11-narrow.ppm" "$out/12-tooltip.ppm" "${tooltip_box[@]}") > 200))
}
wait_for "the tooltip of the elided panel" tooltip_shown
convert "$out/12-tooltip.ppm" "$out/12-tooltip.png"
crop_window "$window" 12-tooltip narrow-window 380 40
read_accessible || fail "the program left the accessibility bus"
atspi_copy=atspi-narrow.txt
cp "$tmp/atspi.txt" "$out/$atspi_copy"
grep -qE $'^3\tlabel\tmax_zg=.* max_vz=.* max_h=.*m $' "$tmp/atspi.txt" ||
    fail "the elided panel does not read its whole text ($out/$atspi_copy)"
aside

step "Dropping a recording from another program"
dropped="$tmp/gezogen [2] ä.bin"
cp "$recording" "$dropped"
dropped_url=$(/usr/bin/python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' "$dropped")
drag_onto_window "$dropped_url" $((client_x + client_w / 2)) $((client_y + chart_top + 100))
[[ $drag_answer == copy ]] || fail "the window answered the drop of $dropped_url with \"$drag_answer\", not a copy"
dropped_caption() { caption_is " [$dropped]"; }
wait_for "the caption \" [$dropped]\"" dropped_caption
end_drag_source

step "Dropping a remote address is refused with a word"
drag_onto_window "http://example.org/aufnahme.bin" $((client_x + client_w / 2)) $((client_y + chart_top + 100))
# Taken while dragged, so that letting go can say why, and refused then; a Qt
# source on X11 hears the last answer to its moves, a copy, which leaves its
# data alone. Never a move.
[[ $drag_answer == ignored || $drag_answer == copy ]] ||
    fail "the window answered the drop of a remote address with \"$drag_answer\""
# The window fetches the dropped address from the source after the drop:
# the source stays until the refusal shows.
refusal_shown() { refusal=$(visible_window '^Ablage abgelehnt$') && [[ -n $refusal ]]; }
wait_for 'the message "Ablage abgelehnt"' refusal_shown
end_drag_source
xdotool windowactivate --sync "$refusal" key Return
refusal_gone() { [[ -z $(visible_window '^Ablage abgelehnt$') ]]; }
wait_for 'the message "Ablage abgelehnt" to close' refusal_gone
no_message_box || fail "the refused drop opened a message of a failed evaluation"
caption_is " [$dropped]" || fail "the refused drop changed the caption to \"$(caption)\""

kill -0 "$program_pid" 2>/dev/null || fail "the program has ended"

step "At a scale factor of 2 on this 1600x1000 screen the window opens fitting it"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
window_gone() { [[ -z $(visible_window '^Form1$') ]]; }
wait_for "the first window to close" window_gone
start_program QT_SCALE_FACTOR=2
chart_top=$((2 * chart_top)) bar_height=$((2 * bar_height)) chart_less=$((2 * chart_less)) slack=2
check_chart_size "at a scale factor of 2"
screen_w=1600 screen_h=1000
((client_x - frame_l >= 0 && client_y - frame_t >= 0 &&
    client_x + client_w + frame_r <= screen_w && client_y + client_h + frame_b <= screen_h)) ||
    fail "the window (outer ${outer_w}x${outer_h} at $((client_x - frame_l)),$((client_y - frame_t))) does not fit the screen"
((outer_w >= screen_w * 9 / 10 && outer_h >= screen_h * 9 / 10)) ||
    fail "the window opened at ${outer_w}x${outer_h}, far below the screen's ${screen_w}x${screen_h}"
echo "    outer ${outer_w}x${outer_h} at $((client_x - frame_l)),$((client_y - frame_t))"
settled_shot 13-scale2

kill -0 "$program_pid" 2>/dev/null || fail "the program has ended"
step "End-to-end test passed in ${SECONDS} s"
