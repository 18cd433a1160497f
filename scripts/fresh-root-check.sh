#!/usr/bin/env bash
# Proves that the README's two commands need nothing that install-deps.sh
# does not install. Builds a minimal Debian 12 root (mmdebstrap's apt variant
# with only ca-certificates, sudo and git, as on a bare machine), clones this
# repository into it as an ordinary user with sudo rights and runs, as that
# user: scripts/run.sh until the window "Form1" is shown on an Xvfb of this
# machine, then scripts/test.sh to the end. The root is removed afterwards;
# nothing stays mounted.
# Needs root and Debian's mirror; installs mmdebstrap, Xvfb and xdotool here
# when they are missing. Checks the commit checked out together with the
# uncommitted changes and the new files that git does not ignore.
set -euo pipefail

readonly suite=bookworm
readonly mirror=http://deb.debian.org/debian
readonly user=user
readonly window_timeout=1800 # seconds for run.sh to install, build and show the window

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self="$repo/scripts/fresh-root-check.sh"

step() { echo "==> fresh root: $*"; }
fail() {
    echo "fresh-root-check: $*" >&2
    exit 1
}

# Runs a command line in the root as the ordinary user, in a login shell as
# after logging in; the environment of this machine stays outside.
as_user() {
    chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin runuser -l "$user" -c "$2"
}

# Ends the processes whose root directory is ROOTFS, naming them: anything
# still running there when a stage ends was left behind by it.
end_processes_in() {
    local rootfs=$1 proc found=()
    for proc in /proc/[0-9]*; do
        if [[ $(readlink "$proc/root" 2>/dev/null) == "$rootfs"* ]]; then
            found+=("${proc#/proc/}")
        fi
    done
    ((${#found[@]} > 0)) || return 0
    echo "fresh-root-check: warning: processes left running in the root:" >&2
    for proc in "${found[@]}"; do
        echo "    $proc $(tr '\0' ' ' <"/proc/$proc/cmdline" 2>/dev/null)" >&2
    done
    kill -KILL "${found[@]}" 2>/dev/null || true
}

# The machine as a user finds it after installation: a resolvable host name
# for sudo, an ordinary user who may use sudo, and a clone of the repository.
prepare_root() {
    local rootfs=$1
    printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
        "$(cat "$rootfs/etc/hostname")" >"$rootfs/etc/hosts"
    chroot "$rootfs" useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$rootfs/etc/sudoers.d/$user"
    chmod 0440 "$rootfs/etc/sudoers.d/$user"
    cp "$FRESH_WORK/repo.bundle" "$FRESH_WORK/changes.diff" "$FRESH_WORK/new-files.tar" "$rootfs/tmp/"
    as_user "$rootfs" 'git -c advice.detachedHead=false clone -q /tmp/repo.bundle loggerview &&
        if [ -s /tmp/changes.diff ]; then git -C loggerview apply /tmp/changes.diff; fi &&
        tar -C loggerview -xf /tmp/new-files.tar'
}

# Starts scripts/run.sh and waits until the program's window is mapped on the
# display, then ends the program.
check_run_command() {
    local rootfs=$1 log="$FRESH_WORK/run.log" window="" deadline=$((SECONDS + window_timeout))
    step "scripts/run.sh as $user, until the window is shown (output in $log while it runs)"
    as_user "$rootfs" "cd loggerview && DISPLAY=:$FRESH_DISPLAY scripts/run.sh" >"$log" 2>&1 &
    local run_pid=$!
    until window=$(DISPLAY=:$FRESH_DISPLAY xdotool search --onlyvisible --name '^Form1$' 2>/dev/null); do
        if ! kill -0 "$run_pid" 2>/dev/null || ((SECONDS >= deadline)); then
            grep '^==>' "$log" >&2
            echo "    ... last lines of its output:" >&2
            tail -n 60 "$log" >&2
            kill "$run_pid" 2>/dev/null || true
            fail "scripts/run.sh showed no window \"Form1\" (end of its output above)"
        fi
        sleep 1
    done
    grep '^==>' "$log"
    echo "    window \"Form1\" is shown:" \
        "$(DISPLAY=:$FRESH_DISPLAY xdotool getwindowgeometry "$window" | tr -s '\n ' ' ')"
    kill "$(DISPLAY=:$FRESH_DISPLAY xdotool getwindowpid "$window")"
    wait "$run_pid" || true
    end_processes_in "$rootfs"
}

check_test_command() {
    local rootfs=$1
    step "scripts/test.sh as $user"
    if ! as_user "$rootfs" 'cd loggerview && scripts/test.sh'; then
        end_processes_in "$rootfs"
        fail "scripts/test.sh failed in the fresh root (output above)"
    fi
    end_processes_in "$rootfs"
}

# What mmdebstrap runs once the root is made, with /proc, /sys and /dev
# mounted in it.
in_root() {
    local rootfs=$2
    touch "$FRESH_WORK/root-made"
    prepare_root "$rootfs"
    check_run_command "$rootfs"
    check_test_command "$rootfs"
}

if [[ ${1:-} == --in-root ]]; then
    in_root "$@"
    exit 0
fi

mounts_under() { findmnt -rn -o TARGET | grep -F "$1/" || true; }

# Runs on exit, also after a failure or an interruption: ends what the check
# started, removes its temporary folder and proves that nothing is left.
cleanup() {
    local status=$? mount
    set +e
    if [[ -n ${xvfb_pid:-} ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    [[ -n ${FRESH_WORK:-} && -d $FRESH_WORK ]] || exit "$status"
    # mmdebstrap unmounts and removes its root itself; an interrupted run may
    # leave mounts, which must go before anything is deleted.
    end_processes_in "$FRESH_WORK"
    for mount in $(mounts_under "$FRESH_WORK" | sort -r); do
        umount "$mount" || umount -l "$mount" || true
    done
    if [[ -n $(mounts_under "$FRESH_WORK") ]]; then
        echo "fresh-root-check: still mounted, so $FRESH_WORK is kept:" >&2
        mounts_under "$FRESH_WORK" >&2
        exit 1
    fi
    rm -rf --one-file-system "$FRESH_WORK"
    if [[ -e $FRESH_WORK ]]; then
        echo "fresh-root-check: could not remove $FRESH_WORK" >&2
        exit 1
    fi
    exit "$status"
}

((EUID == 0)) || fail "needs root: mmdebstrap builds the root in root mode (try: sudo $0)"
bash "$repo/scripts/install-deps.sh" check ||
    fail "could not install mmdebstrap, Xvfb and xdotool on this machine"

FRESH_WORK=$(mktemp -d "${TMPDIR:-/tmp}/fresh-root.XXXXXX")
chmod 755 "$FRESH_WORK" # apt's download user reaches the root's lists
export FRESH_WORK
trap cleanup EXIT

git -C "$repo" bundle create -q "$FRESH_WORK/repo.bundle" HEAD
git -C "$repo" diff --binary HEAD >"$FRESH_WORK/changes.diff"
git -C "$repo" ls-files -z --others --exclude-standard |
    tar -C "$repo" --null -T - -cf "$FRESH_WORK/new-files.tar"
step "checking $(git -C "$repo" log -1 --format='%h %s')"
if [[ -s $FRESH_WORK/changes.diff ]]; then
    echo "    with the uncommitted changes of: $(git -C "$repo" diff --name-only HEAD | tr '\n' ' ')"
fi
if [[ -n $(tar -tf "$FRESH_WORK/new-files.tar") ]]; then
    echo "    and the new files: $(tar -tf "$FRESH_WORK/new-files.tar" | tr '\n' ' ')"
fi

# The display for the run command: an Xvfb of this machine. A chroot shares
# this machine's network namespace, so the program in the root reaches the
# server through its abstract socket without any mount.
exec {display_fd}>"$FRESH_WORK/display"
Xvfb -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >"$FRESH_WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
deadline=$((SECONDS + 30))
until [[ -s $FRESH_WORK/display ]]; do
    ((SECONDS < deadline)) && kill -0 "$xvfb_pid" 2>/dev/null ||
        fail "Xvfb did not start: $(cat "$FRESH_WORK/xvfb.log")"
    sleep 0.1
done
FRESH_DISPLAY=$(head -n 1 "$FRESH_WORK/display")
export FRESH_DISPLAY

step "making a minimal Debian 12 root ($suite, apt variant, with ca-certificates, sudo, git)"
started=$SECONDS
# With /dev/null as target the root lives in a temporary folder (under
# TMPDIR) that mmdebstrap removes when the hooks are done.
if ! TMPDIR=$FRESH_WORK mmdebstrap --variant=apt --include=ca-certificates,sudo,git \
    --customize-hook="bash '$self' --in-root \"\$1\"" "$suite" /dev/null "$mirror"; then
    if [[ ! -e $FRESH_WORK/root-made ]]; then
        fail "could not make the Debian 12 root (mmdebstrap needs root rights and the mirror $mirror; its output is above)"
    fi
    fail "failed in the fresh root after $((SECONDS - started)) s (output above)"
fi
step "both README commands passed in a fresh Debian 12 root in $((SECONDS - started)) s"
