# shellcheck shell=bash
# Sourced by the scripts that drive the program in an X server of their own:
# a temporary folder, the processes they start ended at exit, Xvfb on a
# display number it finds free, openbox, and the program's windows on it.
# The script defines wait_for DESCRIPTION COMMAND..., which returns once
# COMMAND succeeds and ends the script when it does not in time.

# Makes the folder $tmp and the list pids of the processes to end at exit:
# end_session ends them and waits for them, then runs COMMAND where the
# script's own trap gives one, and removes $tmp.
# Usage: begin_session, and for a COMMAND: trap 'end_session COMMAND...' EXIT
begin_session() {
    tmp=$(mktemp -d)
    pids=()
    trap end_session EXIT
}
end_session() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    "$@"
    rm -rf "$tmp"
}

# Starts Xvfb with the options given (its screen), its output in LOG, and
# waits until it has taken a display; exports DISPLAY and XAUTHORITY, sets
# xvfb_pid. Only clients with the cookie may connect. The server takes every
# cookie in its file whatever the display number, the clients look for
# theirs by number. Usage: start_xvfb LOG OPTION...
start_xvfb() {
    local log=$1 cookie display_fd
    shift
    export XAUTHORITY=$tmp/Xauthority
    cookie=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
    : >"$XAUTHORITY"
    xauth -q add :0 . "$cookie"
    rm -f "$tmp/display"
    exec {display_fd}>"$tmp/display"
    Xvfb -displayfd "$display_fd" -auth "$XAUTHORITY" "$@" -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    exec {display_fd}>&-
    wait_for "Xvfb to take a display" display_known
    DISPLAY=":$(head -n 1 "$tmp/display")"
    export DISPLAY
    xauth -q add "$DISPLAY" . "$cookie"
}
display_known() { [[ -s $tmp/display ]]; }

# Starts openbox, its output in LOG, and waits until it manages the screen;
# sets openbox_pid. Usage: start_openbox LOG
start_openbox() {
    openbox >"$1" 2>&1 &
    openbox_pid=$!
    pids+=("$openbox_pid")
    wait_for openbox wm_running
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The first visible window whose name matches PATTERN; the program's window
# (into $window) and its open dialog (into $dialog) shown, the dialog gone.
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_shown() { window=$(visible_window '^Form1$') && [[ -n $window ]]; }
dialog_shown() { dialog=$(visible_window '^Öffnen$') && [[ -n $dialog ]]; }
dialog_gone() { [[ -z $(visible_window '^Öffnen$') ]]; }
caption() { xdotool getwindowname "$window" 2>/dev/null; }
caption_is() { [[ $(caption) == "$1" ]]; }
has_frame() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

# A window's client position and size and its frame extents:
# "X Y WIDTH HEIGHT LEFT RIGHT TOP BOTTOM".
geometry_of() {
    local info
    info=$(xwininfo -id "$1")
    echo "$(awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
                 /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}' <<<"$info")" \
        "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')"
}
