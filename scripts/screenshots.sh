#!/usr/bin/env bash
# Takes the README's screenshots of the real program in a private Xvfb with
# openbox, as the end-to-end test drives it: loads through the open dialog,
# keys and the pointer by xdotool, then crops each window with its frame.
# Usage: scripts/screenshots.sh [PROGRAM [OUTPUT_DIR]]
# (by default build/release/ui/loggerview and docs/). Not the open dialog's
# picture, which the end-to-end test takes, nor the one under Wine.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$(realpath "${1:-$root/build/release/ui/loggerview}")
out=$(realpath "${2:-$root/docs}")
[[ -x $program ]] || { echo "screenshots: no program at $program" >&2; exit 1; }

# shellcheck source=SCRIPTDIR/x-session.sh
source "$root/scripts/x-session.sh"
begin_session
unset DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Waits up to 20 s for CMD to succeed.
wait_for() {
    local what=$1 deadline=$((SECONDS + 20))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || { echo "screenshots: waited 20 s for $what" >&2; exit 1; }
        sleep 0.1
    done
}
measure() { read -r cx cy cw ch _ <<<"$(geometry_of "$window")"; }

# Screenshots until two in a row agree, so that the drawing is finished.
settle() {
    import -window root -depth 8 "ppm:$tmp/a.ppm"
    for _ in $(seq 40); do
        sleep 0.3
        import -window root -depth 8 "ppm:$tmp/b.ppm"
        cmp -s "$tmp/a.ppm" "$tmp/b.ppm" && return
        mv "$tmp/b.ppm" "$tmp/a.ppm"
    done
}
# Crops the last screenshot to WINDOW with its frame and W H more room right
# and below, into OUTPUT_DIR/NAME.png, the smallest of a few lossless PNG
# filter choices. Usage: keep WINDOW NAME [W H]
keep() {
    local x y w h l r t b quality
    read -r x y w h l r t b <<<"$(geometry_of "$1")"
    convert "$tmp/b.ppm" -crop "$((w + l + r + ${3:-0}))x$((h + t + b + ${4:-0}))+$((x - l))+$((y - t))" \
        +repage "$tmp/crop.ppm"
    rm -f "$out/$2.png"
    for quality in 91 94 95 97; do
        convert "$tmp/crop.ppm" -strip -define png:compression-level=9 -quality "$quality" "$tmp/try.png"
        if [[ ! -f $out/$2.png ]] || (($(stat -c %s "$tmp/try.png") < $(stat -c %s "$out/$2.png"))); then
            mv "$tmp/try.png" "$out/$2.png"
        fi
    done
    echo "    $out/$2.png ($(stat -c %s "$out/$2.png") bytes)"
}

# Starts Xvfb of SIZE with openbox.
start_screen() {
    start_xvfb "$tmp/xvfb.log" -screen 0 "$1x24" -dpi 96
    start_openbox "$tmp/openbox.log"
}
stop_screen() {
    kill "$program_pid" "$openbox_pid" "$xvfb_pid" 2>/dev/null || true
    wait "$program_pid" "$openbox_pid" "$xvfb_pid" 2>/dev/null || true
}

# Starts the program; SCALE is its device pixels per logical pixel.
start_program() {
    scale=$1
    env -u QT_QPA_PLATFORMTHEME -u QT_SCREEN_SCALE_FACTORS LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        QT_QPA_PLATFORM=xcb QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_ENABLE_HIGHDPI_SCALING=0 \
        QT_SCALE_FACTOR="$scale" XDG_CONFIG_HOME="$tmp/config" \
        "$program" >>"$tmp/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    wait_for 'the window "Form1"' window_shown
    wait_for "the window frame" has_frame
    measure
}

# Loads PATH through "Datei Laden" and the open dialog.
load() {
    local path=$1
    xdotool mousemove --sync $((cx + 160 * scale)) $((cy + 36 * scale)) click 1
    wait_for "the open dialog" dialog_shown
    sleep 0.3
    xdotool type --delay 10 "$path"
    xdotool key Return
    sleep 1
    dialog_gone || xdotool key Return
    wait_for "the dialog to close" dialog_gone
    loaded() { caption_is " [$path]"; }
    wait_for "the caption of $path" loaded
    aside
}
aside() { xdotool mousemove --sync $((cx + 2)) $((cy + 4)); }
click_height() { xdotool mousemove --sync $((cx + 360 * scale)) $((cy + 24 * scale)) click 1; aside; }
click_speed() { xdotool mousemove --sync $((cx + 360 * scale)) $((cy + 48 * scale)) click 1; aside; }
# Chart height and its middle row; the chart starts 64 logical pixels down
# and the status bar takes 25.
chart_mid_y() { echo $((cy + 64 * scale + (ch - 89 * scale) / 2)); }

# The recordings: the example copied under a name with a blank and brackets;
# the same ride with a run of missing x samples and one of missing Z; a long
# calm recording with a spike of one record in Z.
ride="$tmp/Fahrt [1] test.bin"
cp "$root/examples/ride.bin" "$ride"
gaps="$tmp/Fahrt mit Lücken.bin"
spike="$tmp/Stoß.bin"
python3 - "$root/examples/ride.bin" "$gaps" "$spike" <<'EOF'
import random, struct, sys
ride = bytearray(open(sys.argv[1], "rb").read())
def missing(record, channel):  # channel 0 is Z, 1 is x; 1024 marks a missing sample
    struct.pack_into(">H", ride, 4 + 4 * record + 2 * channel, 1024)
for record in range(100, 160):
    missing(record, 1)
for record in range(380, 392):
    missing(record, 0)
open(sys.argv[2], "wb").write(ride)
random.seed(7)
records = 200_000
counts = [(512 + random.choice((-1, 0, 0, 1)), 512 + random.choice((-1, 0, 1))) for _ in range(records)]
counts[123_457] = (552, counts[123_457][1])  # +40 counts, about 5 g
open(sys.argv[3], "wb").write(bytes([0, 1, 0, 0]) + b"".join(struct.pack(">HH", z, x) for z, x in counts))
EOF

# The screen column of the spike: that of the topmost red pixel in the plot,
# left of the legend.
spike_column() {
    python3 - "$tmp/b.ppm" "$((cx + 60))" "$((cy + 64))" "$((cw * 3 / 4))" "$((ch - 200))" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
header = data.split(b"\n", 3)
width, height = map(int, header[1].split())
pixels = header[3]
x0, y0, w, h = map(int, sys.argv[2:])
for y in range(y0, y0 + h):
    row = pixels[(y * width + x0) * 3:(y * width + x0 + w) * 3]
    for i in range(0, len(row), 3):
        r, g, b = row[i], row[i + 1], row[i + 2]
        if r > 200 and g < 60 and b < 60:
            print(x0 + i // 3)
            sys.exit()
sys.exit("no red spike")
EOF
}

echo "==> 1600x1000 screen"
start_screen 1600x1000
start_program 1
load "$ride"
settle
keep "$window" loaded

click_height
xdotool windowsize "$window" 900 560
sleep 0.5
measure
mid=$(chart_mid_y)
xdotool mousemove --sync $((cx + cw * 3 / 10)) "$mid" mousedown 1 \
    mousemove --sync $((cx + cw * 45 / 100)) "$mid" mousemove --sync $((cx + cw * 6 / 10)) "$mid" mouseup 1
aside
settle
keep "$window" zoomed

xdotool key Escape
xdotool mousemove --sync $((cx + cw / 2)) "$mid"
settle
keep "$window" readout

click_height
from=$((cx + cw * 35 / 100)) to=$((cx + cw * 55 / 100))
xdotool mousemove --sync "$from" "$mid" keydown shift mousedown 1 \
    mousemove --sync $(((from + to) / 2)) "$mid" mousemove --sync "$to" "$mid" mouseup 1 keyup shift
aside
settle
keep "$window" span
xdotool key Delete

load "$gaps"
settle
keep "$window" missing

load "$spike"
settle
column=$(spike_column)
xdotool mousemove --sync "$column" "$mid"
settle
keep "$window" spike

load "$ride"
xdotool windowsize "$window" 600 560
sleep 0.5
measure
xdotool mousemove --sync $((cx + cw - 40)) $((cy + ch - 12))
sleep 2
settle
keep "$window" narrow 380 40
stop_screen

echo "==> 1366x768 screen, scale factor 2"
start_screen 1366x768
start_program 2
load "$ride"
settle
keep "$window" small-screen
stop_screen
