#!/usr/bin/env bash
# Prints the apt sources for a new Debian 12 root, in deb822 form, taken from
# this machine's own apt sources (sources.list, sources.list.d/*.list and
# *.sources, as apt reads them): every Debian entry of bookworm,
# bookworm-updates or bookworm-security, component main, with the keyring that
# the entry names (Signed-By). So a root made on a machine behind another
# mirror or a caching proxy uses what this machine uses. Needs the lists of
# an apt-get update; fails when the machine has no Debian 12 entry.
# Usage: root-sources.sh [APT_OPTION...]   (e.g. -o Dir::Etc=/some/etc)
set -euo pipefail

readonly suites=" bookworm bookworm-updates bookworm-security "

fail() {
    echo "root-sources: $*" >&2
    exit 1
}

# The value of the Signed-By option of the entry apt names FILE:N: line N of a
# one-line .list file, the Nth stanza of a deb822 .sources file (comment lines
# ignored). An embedded key keeps its continuation lines. Empty without one.
signed_by() {
    local file=${1%:*} n=${1##*:} line option options
    if [[ $file == *.sources ]]; then
        awk -v want="$n" '
            function end_stanza() {
                if (fields && ++count == want) { printf "%s", value; found = 1; exit }
                fields = 0; value = ""; in_value = 0
            }
            /^#/ { next }
            /^[ \t]*$/ { end_stanza(); next }
            /^[ \t]/ { if (in_value) value = value "\n" $0; next }
            {
                fields = 1; in_value = 0
                if (tolower($0) ~ /^signed-by:/) {
                    in_value = 1; value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                }
            }
            END { if (!found) end_stanza() }' "$file"
    else
        line=$(sed -n "${n}p" "$file")
        if [[ $line =~ ^[[:space:]]*deb[[:space:]]+\[([^]]*)\] ]]; then
            read -ra options <<<"${BASH_REMATCH[1]}"
            for option in "${options[@]}"; do
                if [[ $option == signed-by=* ]]; then printf '%s' "${option#signed-by=}"; fi
            done
        fi
    fi
}

# One line per index of binary packages apt would fetch. The release fields
# (origin, codename) are known once apt has fetched the lists; before that the
# suite as written has to do.
# Fields apart by a character that no field holds, so that none is lost.
sep=$'\x1f'
format="\$(TARGET_OF)$sep\$(REPO_URI)$sep\$(RELEASE)$sep\$(COMPONENT)$sep\$(SOURCESENTRY)"
format+="$sep\$(ORIGIN)$sep\$(CODENAME)"
targets=$(apt-get "$@" indextargets --release-info --format "$format" 'Identifier: Packages') ||
    fail "apt-get indextargets failed"

declare -A seen=()
entries=0
while IFS=$sep read -r type uri release component entry origin codename; do
    # A field that apt does not know is printed as its placeholder.
    # shellcheck disable=SC2016
    [[ $origin == '$(ORIGIN)' ]] && origin=""
    # shellcheck disable=SC2016
    [[ $codename == '$(CODENAME)' ]] && codename=$release
    [[ $type == deb && $component == main && $suites == *" $codename "* ]] || continue
    [[ -z $origin || $origin == Debian ]] || continue
    [[ -z ${seen[$uri $codename]+set} ]] || continue
    seen[$uri $codename]=1
    keyring=$(signed_by "$entry")
    ((entries++ == 0)) || echo
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: $codename"
    echo "Components: main"
    if [[ -n $keyring ]]; then echo "Signed-By: $keyring"; fi
done <<<"$targets"

((entries > 0)) ||
    fail "this machine's apt sources name no Debian 12 (bookworm) archive whose lists apt has fetched"
