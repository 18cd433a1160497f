#!/usr/bin/env bash
# The checks around the tests, which CI runs besides scripts/test.sh. Each one
# builds in a folder of its own and fails on any finding; all run, in the
# order below, also after one has failed, and a summary with their durations
# ends the output.
# Usage: checks.sh [CHECK...]   (default: all)
#        checks.sh --list       (the checks and what each does)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

order=(windows windows-program fuzz asan tsan package fresh-root)
declare -A commands=(
    [windows]="scripts/windows-test.sh"
    [windows-program]="scripts/windows-check.sh"
    [fuzz]="scripts/fuzz.sh"
    [asan]="scripts/sanitize.sh address"
    [tsan]="scripts/sanitize.sh thread"
    [package]="scripts/package.sh"
    [fresh-root]="scripts/fresh-root-check.sh"
)
declare -A descriptions=(
    [windows]="the library and its tests built for Windows with MinGW-w64, run under Wine"
    [windows-program]="Qt and the program built for Windows; under Wine its window tests, its folder, and caption and panels read through accessibility"
    [fuzz]="the library fuzzed with libFuzzer, four runs of 15 s"
    [asan]="the tests but the end-to-end one under AddressSanitizer and UBSan"
    [tsan]="the tests but the end-to-end one under ThreadSanitizer"
    [package]="the Debian package built and checked with lintian"
    [fresh-root]="the README's commands and the package in new Debian 12 roots (as root)"
)

usage() { echo "usage: $0 [--list] [CHECK...]   (checks: ${order[*]}; default: all)" >&2; }

if [[ ${1:-} == --list ]]; then
    for check in "${order[@]}"; do
        printf '%-10s  %s\n' "$check" "${descriptions[$check]}"
    done
    exit 0
fi

selected=("$@")
((${#selected[@]} > 0)) || selected=("${order[@]}")
for check in "${selected[@]}"; do
    if [[ -z ${commands[$check]+set} ]]; then
        echo "checks: unknown check '$check'" >&2
        usage
        exit 2
    fi
done

# The checks that build the tests need what the tests need; the package and
# the fresh root install what they need themselves.
for check in "${selected[@]}"; do
    case $check in
    windows | fuzz | asan | tsan)
        bash "$root/scripts/install-deps.sh" build test
        break
        ;;
    esac
done

summary=() failed=0
for check in "${selected[@]}"; do
    read -ra command <<<"${commands[$check]}"
    runner=()
    if [[ $check == fresh-root ]] && ((EUID != 0)); then
        runner=(sudo) # mmdebstrap makes the roots in root mode
    fi
    echo "==> Check $check: ${descriptions[$check]}"
    started=$SECONDS
    if "${runner[@]}" bash "$root/${command[0]}" "${command[@]:1}"; then
        result=passed
    else
        result=FAILED
        failed=1
    fi
    seconds=$((SECONDS - started))
    summary+=("$(printf '%-10s  %s in %d min %02d s' "$check" "$result" $((seconds / 60)) $((seconds % 60)))")
    echo "==> Check $check $result"
done

echo "==> Checks:"
printf '    %s\n' "${summary[@]}"
exit "$failed"
