#!/usr/bin/env bash
# Random use of the real window, in Xvfb with openbox, driven by xdotool:
# loads through the dialog, check box clicks, the chart's keys, wheel,
# drags, resizes. The seed fixes the actions; every action is written to a
# log that --replay runs again as it is. Limits starve the program the way a
# full machine would: an address space (--as KB, prlimit), or a
# descriptor limit set on the running program once its window is shown
# (--nofile N; a negative N counts from the lowest descriptor number it has
# free then, so that -1 leaves it none but its own reserve). Fails when the
# program ends before it is closed, or a box says anything but one of the
# window's German messages.
# Usage: scripts/monkey.sh [--program PATH] [--seed N] [--actions N]
#        [--as KB] [--nofile N] [--replay LOG] [--out DIR]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=SCRIPTDIR/x-session.sh
source "$root/scripts/x-session.sh"
program=$root/build/ui/loggerview
seed=1
actions=200
as_limit=""
nofile=""
replay=""
out=$root/build/monkey
while (($#)); do
    case $1 in
    --program) program=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --actions) actions=$2; shift 2 ;;
    --as) as_limit=$2; shift 2 ;;
    --nofile) nofile=$2; shift 2 ;;
    --replay) replay=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
for tool in Xvfb xauth openbox xprop xdotool prlimit python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

mkdir -p "$out"
log=$out/actions.log
begin_session
unset XAUTHORITY DBUS_SESSION_BUS_ADDRESS
fail() {
    echo "FAIL: $* (actions in $log, program output in $out/program.log)" >&2
    echo "windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    exit 1
}
# Polls CMD every 0.1 s for up to 10 s.
wait_for() {
    local what=$1 deadline=$((SECONDS + 10))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || fail "waited 10 s for $what"
        sleep 0.1
    done
}

# Recordings: a small one, one of a million records, one of as many with
# other counts (a toggle then reuses the rows), and one that is no recording.
python3 - "$tmp" <<'PY'
import struct, sys
def write(name, records, z):
    with open(f"{sys.argv[1]}/{name}", "wb") as f:
        f.write(bytes([0, 10, 0, 0]))
        f.write(b"".join(struct.pack(">HH", z + (r % 7), 512 + r % 100) for r in range(records)))
write("small.bin", 512, 600)
write("large.bin", 1_000_000, 600)
write("large2.bin", 1_000_000, 540)
open(f"{sys.argv[1]}/short.bin", "wb").write(b"\0\n")
PY
files=(small.bin large.bin large2.bin short.bin)

start_xvfb /dev/null -screen 0 1600x1000x24
start_openbox /dev/null

limit=()
# MONKEY_WRAP (e.g. a debugger) runs the program; the limit is then set on
# the program itself once its window is shown.
[[ -n $as_limit && -z ${MONKEY_WRAP:-} ]] && limit=(prlimit --as=$((as_limit * 1024)) --)
env LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$tmp/config" \
    "${limit[@]}" ${MONKEY_WRAP:-} "$program" >"$out/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=""
for _ in $(seq 100); do
    window_shown && break
    sleep 0.1
done
[[ -n $window ]] || fail "the window did not appear"
target=$program_pid
[[ -n ${MONKEY_WRAP:-} ]] && target=$(pgrep -n -P "$program_pid" || echo "$program_pid")
[[ -n $as_limit && -n ${MONKEY_WRAP:-} ]] && prlimit --pid "$target" --as=$((as_limit * 1024))
if [[ -n $nofile ]]; then
    if ((nofile < 0)); then
        lowest_free=$(python3 -c 'import os, sys
used = {int(fd) for fd in os.listdir(f"/proc/{sys.argv[1]}/fd")}
print(next(fd for fd in range(len(used) + 1) if fd not in used))' "$target")
        nofile=$((lowest_free + nofile))
    fi
    prlimit --pid "$target" --nofile="$nofile:$nofile"
fi

alive() { kill -0 "$program_pid" 2>/dev/null || fail "the program ended (exit $(wait "$program_pid"; echo $?))"; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# A box the program shows: its text must be one of the window's messages.
close_boxes() {
    local box name
    for box in $(xdotool search --onlyvisible --name '^(Auswertung fehlgeschlagen|Zu wenig Arbeitsspeicher|Zu viele offene Dateien)$' 2>/dev/null); do
        name=$(xdotool getwindowname "$box")
        echo "# box: $name" >>"$log"
        xdotool windowactivate --sync "$box" key --window "$box" Return 2>/dev/null || true
        sleep 0.2
    done
    # A dialog the typed name did not close.
    for box in $(xdotool search --onlyvisible --name '^Öffnen$' 2>/dev/null); do
        echo "# dialog left open" >>"$log"
        xdotool windowactivate --sync "$box" key --window "$box" Escape 2>/dev/null || true
        sleep 0.2
    done
}

run() {
    local action=$1 a=${2:-0} b=${3:-0}
    geometry
    case $action in
    load)
        xdotool windowactivate --sync "$window" key ctrl+o
        sleep 0.5
        xdotool type --delay 5 "$tmp/${files[a % ${#files[@]}]}"
        xdotool key Return
        sleep 1 ;;
    box) xdotool mousemove --sync $((X + 360)) $((Y + 24 + (a % 2) * 24)) click 1 ;;
    key) xdotool windowactivate --sync "$window" key "$(
        k=(plus minus Left Right Home End BackSpace Escape m shift+Left 1 2 3 4 F1 Delete)
        echo "${k[a % ${#k[@]}]}")" ;;
    wheel) xdotool mousemove --sync $((X + 100 + a % 600)) $((Y + 150 + b % 300)) click $((4 + b % 2)) ;;
    drag)
        xdotool mousemove --sync $((X + 100 + a % 500)) $((Y + 250)) mousedown 1
        xdotool mousemove --sync $((X + 150 + b % 500)) $((Y + 260)) mouseup 1 ;;
    hover) xdotool mousemove --sync $((X + 80 + a % 700)) $((Y + 100 + b % 400)) ;;
    resize) xdotool windowsize --sync "$window" $((600 + a % 900)) $((400 + b % 500)) ;;
    esac
    sleep 0.15
}

if [[ -n $replay ]]; then
    [[ $replay -ef $log ]] && { cp "$replay" "$tmp/replay.log"; replay=$tmp/replay.log; }
    : >"$log"
    while read -r action a b; do
        [[ -z $action || $action == \#* ]] && continue
        echo "$action $a $b" >>"$log"
        run "$action" "$a" "$b"
        close_boxes
        alive
    done <"$replay"
else
    RANDOM=$seed
    kinds=(load box box key key key key wheel wheel drag hover hover resize)
    echo "# seed $seed, $actions actions${as_limit:+, address space $as_limit kB}${nofile:+, $nofile descriptors}" >"$log"
    for ((i = 0; i < actions; i++)); do
        action=${kinds[RANDOM % ${#kinds[@]}]}
        a=$RANDOM b=$RANDOM
        echo "$action $a $b" >>"$log"
        run "$action" "$a" "$b"
        close_boxes
        alive
    done
fi
alive
# What is still open goes first (a dialog's completion list can take the
# first Escape), so that Alt+F4 closes the window itself.
for _ in 1 2 3; do close_boxes; done
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end when its window was closed"
wait "$program_pid" && status=0 || status=$?
((status == 0)) || fail "the program ended with $status"
grep -q "terminate called" "$out/program.log" && fail "the program reported a terminate"
echo "monkey: $(grep -vc '^#' "$log") actions, $(grep -c '^# box' "$log" || true) boxes, seed $seed: passed"
