#!/usr/bin/env bash
# Peak resident memory of the real program loading one recording: starts it
# under /usr/bin/time -v in its own Xvfb, clicks "Datei Laden", types the path
# into the open dialog, waits for the caption that names the file, lets the
# chart paint and ends the program. Prints the peak in kB.
# Usage: peak_memory.sh PROGRAM RECORDING
set -euo pipefail

program=$1
recording=$(realpath "$2")
tmp=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

wait_for() {
    local deadline=$((SECONDS + 30))
    until "$@"; do
        if ((SECONDS >= deadline)); then
            echo "peak_memory: timed out waiting for $*" >&2
            exit 1
        fi
        sleep 0.1
    done
}

exec {display_fd}>"$tmp/display"
Xvfb -displayfd "$display_fd" -screen 0 1600x1000x24 -dpi 96 -nolisten tcp \
    >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec {display_fd}>&-
display_known() { [[ -s $tmp/display ]]; }
wait_for display_known
export DISPLAY=":$(head -n 1 "$tmp/display")"
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

/usr/bin/time -v -o "$tmp/time.txt" "$program" >"$tmp/program.log" 2>&1 &
pids+=($!)
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
form_shown() { window=$(window_named '^Form1$') && [[ -n $window ]]; }
wait_for form_shown
# The load button lies 8 to 329 by 16 to 57 pixels inside the window at 96 dpi.
xdotool mousemove --sync 160 36 click 1
dialog_shown() { [[ -n $(window_named '^Öffnen$') ]]; }
wait_for dialog_shown
sleep 0.3
xdotool type --delay 5 "$recording"
xdotool key Return
caption_shown() { [[ $(xdotool getwindowname "$window" 2>/dev/null) == " [$recording]" ]]; }
wait_for caption_shown
sleep 1 # the chart paints after the caption is set

# End the program; time still reports the peak of a process ended by a signal.
program_pid=$(pgrep -P "${pids[1]}" | head -n 1)
kill "$program_pid"
wait "${pids[1]}" 2>/dev/null || true
sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$tmp/time.txt"
