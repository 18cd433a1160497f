#!/usr/bin/env bash
# Builds the Debian package of the program with dpkg-buildpackage from
# debian/ and checks it with lintian; the .deb lands in build-deb/. The
# package is built from a copy of the files of this checkout (uncommitted
# changes included), because dpkg-buildpackage writes into the source tree
# and its parent folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-deb"

fail() {
    echo "package: $*" >&2
    exit 1
}

bash "$root/scripts/install-deps.sh" build package

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
project_version=$(sed -n 's/^project(loggerview VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")
[[ $version == "$project_version" ]] ||
    fail "debian/changelog is at $version, CMakeLists.txt at $project_version: make them agree"

echo "==> Copying the sources to $build/loggerview-$version"
rm -rf "$build"
mkdir -p "$build/loggerview-$version"
# Tracked and new files as they are in the work tree; ignored ones (build
# folders) stay out, and so do tracked files deleted in the work tree.
git -C "$root" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        [[ -e $root/$file ]] && printf '%s\0' "$file"
    done |
    tar -C "$root" --null -T - -cf - | tar -C "$build/loggerview-$version" -xf -

echo "==> Building the package"
(cd "$build/loggerview-$version" && dpkg-buildpackage --build=binary --no-sign)

changes="$build/loggerview_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
deb="${changes%.changes}.deb"
echo "==> lintian"
lintian --info --fail-on error,warning "$changes"
echo "==> Package: $deb"
