#!/usr/bin/env bash
# Proves that the README's commands need nothing that install-deps.sh does not
# install, and that the Debian package installs and removes cleanly. Makes a
# minimal Debian 12 root (mmdebstrap's apt variant with only ca-certificates,
# sudo and git, as on a bare machine), clones this repository into it as an
# ordinary user with sudo rights and runs, as that user: scripts/run.sh until
# the window "Form1" is shown on an Xvfb of this machine, scripts/test.sh to
# the end, then scripts/package.sh. In a second new root the package is
# installed with apt-get, its program started until the window is shown, and
# the package removed again; no file of it may stay. Each root is removed
# afterwards; nothing stays mounted.
# Needs root; the roots get this machine's own Debian 12 apt sources, their
# keyrings and apt's proxy settings (scripts/root-sources.sh). Installs
# mmdebstrap, Xvfb and xdotool here when they are missing. Checks the commit
# checked out together with the uncommitted changes and the new files that
# git does not ignore.
set -euo pipefail

readonly suite=bookworm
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
# after logging in; the environment of this machine stays outside, but for a
# limit of the build jobs (CMake's CMAKE_BUILD_PARALLEL_LEVEL) where one is set.
as_user() {
    local jobs=()
    if [[ -n ${CMAKE_BUILD_PARALLEL_LEVEL:-} ]]; then
        jobs=("CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL")
    fi
    chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "${jobs[@]}" \
        runuser -l -w CMAKE_BUILD_PARALLEL_LEVEL "$user" -c "$2"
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
# for sudo and an ordinary user who may use sudo.
prepare_machine() {
    local rootfs=$1
    printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
        "$(cat "$rootfs/etc/hostname")" >"$rootfs/etc/hosts"
    chroot "$rootfs" useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$rootfs/etc/sudoers.d/$user"
    chmod 0440 "$rootfs/etc/sudoers.d/$user"
}

clone_repository() {
    local rootfs=$1
    cp "$FRESH_WORK/repo.bundle" "$FRESH_WORK/changes.diff" "$FRESH_WORK/new-files.tar" "$rootfs/tmp/"
    as_user "$rootfs" 'git -c advice.detachedHead=false clone -q /tmp/repo.bundle loggerview &&
        if [ -s /tmp/changes.diff ]; then git -C loggerview apply /tmp/changes.diff; fi &&
        tar -C loggerview -xf /tmp/new-files.tar'
}

# Runs COMMAND as the user in the background and waits until a window
# "Form1" is mapped on the display, then ends the program. DESCRIPTION names
# the command in messages.
show_window() {
    local rootfs=$1 description=$2 command=$3
    local log="$FRESH_WORK/window.log" window="" deadline=$((SECONDS + window_timeout))
    step "$description as $user, until the window is shown (output in $log while it runs)"
    as_user "$rootfs" "export DISPLAY=:$FRESH_DISPLAY; $command" >"$log" 2>&1 &
    local pid=$!
    until window=$(DISPLAY=:$FRESH_DISPLAY xdotool search --onlyvisible --name '^Form1$' 2>/dev/null); do
        if ! kill -0 "$pid" 2>/dev/null || ((SECONDS >= deadline)); then
            grep '^==>' "$log" >&2
            echo "    ... last lines of its output:" >&2
            tail -n 60 "$log" >&2
            kill "$pid" 2>/dev/null || true
            fail "$description showed no window \"Form1\" (end of its output above)"
        fi
        sleep 1
    done
    grep '^==>' "$log" || true
    echo "    window \"Form1\" is shown:" \
        "$(DISPLAY=:$FRESH_DISPLAY xdotool getwindowgeometry "$window" | tr -s '\n ' ' ')"
    kill "$(DISPLAY=:$FRESH_DISPLAY xdotool getwindowpid "$window")"
    wait "$pid" || true
    end_processes_in "$rootfs"
}

# Runs COMMAND as the user in the root's clone; DESCRIPTION names it.
run_in_clone() {
    local rootfs=$1 description=$2 command=$3
    step "$description as $user"
    if ! as_user "$rootfs" "cd loggerview && $command"; then
        end_processes_in "$rootfs"
        fail "$description failed in the fresh root (output above)"
    fi
    end_processes_in "$rootfs"
}

# The README's commands, then the package build; the package is kept for the
# second root.
check_commands() {
    local rootfs=$1 packages
    prepare_machine "$rootfs"
    clone_repository "$rootfs"
    show_window "$rootfs" scripts/run.sh "cd loggerview && scripts/run.sh"
    run_in_clone "$rootfs" scripts/test.sh scripts/test.sh
    run_in_clone "$rootfs" scripts/package.sh scripts/package.sh
    packages=("$rootfs/home/$user/loggerview/build-deb/"loggerview_*.deb)
    if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
        fail "scripts/package.sh made no single loggerview_*.deb: ${packages[*]}"
    fi
    cp "${packages[0]}" "$FRESH_WORK/"
}

# apt-get as the user runs it: through sudo, without questions.
user_apt() {
    local rootfs=$1
    shift
    as_user "$rootfs" "sudo DEBIAN_FRONTEND=noninteractive apt-get $*"
}

# Every path of the root outside the records and caches of dpkg and apt,
# logs, run-time state, temporary files and home folders.
list_files() {
    chroot "$1" find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run \
        -o -path /tmp -o -path /home -o -path /root -o -path /var/lib/dpkg \
        -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \) -prune -o -print |
        LC_ALL=C sort
}

# Installs the package with apt-get as a user does, starts its program by
# name as the desktop entry does, then removes the package again and
# compares what is on disk with the state before.
check_package() {
    local rootfs=$1 deb entry left
    deb=$(basename "$FRESH_WORK"/loggerview_*.deb)
    prepare_machine "$rootfs"
    cp "$FRESH_WORK/$deb" "$rootfs/tmp/"
    user_apt "$rootfs" update -qq
    list_files "$rootfs" >"$FRESH_WORK/files-before"

    # Without recommended packages: the computed dependencies alone must do.
    step "sudo apt-get install --no-install-recommends /tmp/$deb as $user"
    user_apt "$rootfs" install -y --no-install-recommends "/tmp/$deb" ||
        fail "apt-get could not install $deb"
    # dpkg lists the root folder as "/.".
    chroot "$rootfs" dpkg-query -L loggerview | sed 's|^/\.$|/|' | LC_ALL=C sort >"$FRESH_WORK/package-files"
    echo "    $(wc -l <"$FRESH_WORK/package-files") paths of the package," \
        "$(chroot "$rootfs" dpkg-query -W -f='${Depends}' loggerview)"
    # The command line of the desktop entry, without its field codes.
    entry=$(sed -n 's/^Exec=//p' "$rootfs/usr/share/applications/loggerview.desktop" | sed 's/ *%[a-zA-Z]//g')
    [[ -n $entry ]] || fail "the installed desktop entry has no Exec line"
    show_window "$rootfs" "the installed program (\"$entry\", as in its desktop entry)" "$entry"

    step "sudo apt-get remove loggerview"
    user_apt "$rootfs" remove -y -qq loggerview || fail "apt-get remove failed"
    # The paths that the package brought: none may be left.
    left=$(LC_ALL=C comm -23 "$FRESH_WORK/package-files" "$FRESH_WORK/files-before" |
        while IFS= read -r path; do
            if [[ -e $rootfs$path || -L $rootfs$path ]]; then echo "$path"; fi
        done)
    [[ -z $left ]] || fail "apt-get remove left paths of the package behind:"$'\n'"$left"
    echo "    none of the package's paths is left"

    # A package that left configuration files is still known to dpkg ("rc").
    if chroot "$rootfs" dpkg-query -W loggerview >/dev/null 2>&1; then
        step "sudo apt-get purge loggerview"
        user_apt "$rootfs" purge -y -qq loggerview || fail "apt-get purge failed"
    else
        echo "    dpkg no longer knows the package: nothing is left to purge"
    fi
    step "sudo apt-get autoremove --purge (the dependencies)"
    user_apt "$rootfs" autoremove --purge -y -qq || fail "apt-get autoremove failed"
    list_files "$rootfs" >"$FRESH_WORK/files-after"
    if ! diff -u "$FRESH_WORK/files-before" "$FRESH_WORK/files-after"; then
        fail "the root differs from before the installation (see above)"
    fi
    echo "    the root's files are those from before the installation"
}

# The roots' apt sources: this machine's own Debian 12 entries, written to
# FILE; their lists may not have been fetched here yet.
write_sources() {
    if ! bash "$repo/scripts/root-sources.sh" >"$1" 2>/dev/null; then
        step "apt-get update, to read this machine's apt sources"
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        bash "$repo/scripts/root-sources.sh" >"$1" ||
            fail "found no Debian 12 sources for the roots in this machine's apt sources"
    fi
}

# Prints mmdebstrap's setup hook that puts the keyrings that the sources in
# FILE name into a root at the same paths, before its first apt-get update,
# so that apt in the root finds them where apt here does. For sources that
# name no keyring file, the keys that apt trusts here go where the root's apt
# trusts keys. An embedded key needs no file.
keyring_hook() {
    local keys key target trusts_all=0 has_file hook="umask 022" trusted trusted_parts
    local -A targets=()
    while IFS= read -r keys; do
        [[ $keys == - ]] && continue
        has_file=0
        for key in ${keys//,/ }; do
            if [[ $key == /* ]]; then
                [[ -r $key ]] || fail "cannot read the keyring $key of this machine's apt sources"
                targets[$key]=$key
                has_file=1
            fi
        done
        ((has_file)) || trusts_all=1
    done < <(awk 'BEGIN { RS = ""; FS = "\n" }
        { keys = ""
          for (i = 1; i <= NF; ++i) if ($i ~ /^Signed-By:/) {
              keys = $i; sub(/^Signed-By:[ \t]*/, "", keys)
              if (keys == "" && $(i + 1) ~ /^[ \t]/) keys = "-"
          }
          print keys }' "$1")
    if ((trusts_all)); then
        eval "$(apt-config shell trusted Dir::Etc::Trusted/f trusted_parts Dir::Etc::TrustedParts/d)"
        if [[ -f ${trusted:-} ]]; then targets[$trusted]=/etc/apt/trusted.gpg.d/$(basename "$trusted"); fi
        for key in "${trusted_parts:-/nonexistent/}"*.gpg "${trusted_parts:-/nonexistent/}"*.asc; do
            if [[ -f $key ]]; then targets[$key]=/etc/apt/trusted.gpg.d/$(basename "$key"); fi
        done
    fi
    local -A folders=()
    for key in "${!targets[@]}"; do
        folders[$(dirname "${targets[$key]}")]=1
    done
    for target in "${!folders[@]}"; do
        hook+=" && mkdir -p \"\$1\"$(printf %q "$target")"
    done
    for key in "${!targets[@]}"; do
        hook+=" && cp $(printf %q "$key") \"\$1\"$(printf %q "${targets[$key]}")"
    done
    echo "$hook"
}

# Prints apt's proxy settings of this machine as mmdebstrap options, one a
# line, so that they stay in the roots' apt configuration; the proxy of the
# environment counts where apt has none for its scheme.
proxy_options() {
    local option scheme variable
    { apt-config dump | grep -E '^Acquire::[^: ]+::Proxy(::[^ ]+)? "' || true; } |
        while IFS= read -r option; do echo "--aptopt=${option%;}"; done
    for scheme in http https; do
        variable=${scheme}_proxy
        if [[ -n ${!variable:-} ]] && ! apt-config dump | grep -q "^Acquire::$scheme::Proxy \""; then
            echo "--aptopt=Acquire::$scheme::Proxy \"${!variable}\""
        fi
    done
}

# What mmdebstrap runs once a root is made, with /proc, /sys and /dev mounted
# in it: STAGE is "commands" or "package".
in_root() {
    local stage=$2 rootfs=$3
    touch "$FRESH_WORK/made-$stage"
    "check_$stage" "$rootfs"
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

write_sources "$FRESH_WORK/debian.sources"
keyring_hook=$(keyring_hook "$FRESH_WORK/debian.sources")
mapfile -t apt_options < <(proxy_options)

git -C "$repo" bundle create -q "$FRESH_WORK/repo.bundle" HEAD
git -C "$repo" diff --binary HEAD >"$FRESH_WORK/changes.diff"
git -C "$repo" ls-files -z --others --exclude-standard |
    tar -C "$repo" --null -T - -cf "$FRESH_WORK/new-files.tar"
step "checking $(git -C "$repo" log -1 --format='%h %s')"
echo "    apt sources of the roots:" \
    "$(awk '/^URIs:/ { uri = $2 } /^Suites:/ { printf "%s%s %s", sep, uri, $2; sep = ", " }' \
        "$FRESH_WORK/debian.sources")"
# The proxies' names, not their addresses, which may hold a password.
if ((${#apt_options[@]} > 0)); then
    echo "    with this machine's proxy settings:" \
        "$(printf '%s\n' "${apt_options[@]#--aptopt=}" | cut -d' ' -f1 | tr '\n' ' ')"
fi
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

# Makes a minimal Debian 12 root in which mmdebstrap runs STAGE of this
# script. With /dev/null as target the root lives in a temporary folder
# (under TMPDIR) that mmdebstrap removes when its hooks are done.
check_in_new_root() {
    local stage=$1 description=$2 started=$SECONDS
    step "making a minimal Debian 12 root ($suite, apt variant, with ca-certificates, sudo, git) for $description"
    if ! TMPDIR=$FRESH_WORK mmdebstrap --variant=apt --include=ca-certificates,sudo,git \
        "${apt_options[@]}" --setup-hook="$keyring_hook" \
        --customize-hook="bash '$self' --in-root $stage \"\$1\"" "$suite" /dev/null \
        "$FRESH_WORK/debian.sources"; then
        if [[ ! -e $FRESH_WORK/made-$stage ]]; then
            fail "could not make the Debian 12 root (mmdebstrap needs root rights and the apt sources above; its output is above)"
        fi
        fail "$description failed in the fresh root after $((SECONDS - started)) s (output above)"
    fi
    step "$description passed in a fresh Debian 12 root in $((SECONDS - started)) s"
}

check_in_new_root commands "the README commands and the package build"
check_in_new_root package "installing and removing the package"
