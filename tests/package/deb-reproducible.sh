#!/usr/bin/env bash
# Makes the Debian package again from this build's files, staged as scripts/package stages them
# (packaging/linux/stage-files.sh) with the Linux tarball's licence texts, at the time the
# package's entries carry, and checks that it holds the same bytes as the package scripts/package
# made: the package is a function of the build's files and that time alone.
# It is made again uncompressed and without its -dbgsym package (DEB_DBGSYM=no, which strips the
# files the same way), and its members are compared with the package's decompressed ones, together
# with the names, order and times of the members: xz's output is a function of its input and
# settings, and compressing again, or moving the debug information out again, would only spend
# processor time to show that.
#   deb-reproducible.sh <make-deb.sh> <build folder> <unpacked tarball folder> <version> <package .deb>
set -euo pipefail

if [ $# -ne 5 ]; then
    echo "usage: $0 <make-deb.sh> <build folder> <unpacked tarball folder> <version> <package .deb>" >&2
    exit 2
fi
make_deb=$1 build=$2 tarball=$3 version=$4
debs=("$5")
stage_files="$(dirname "$make_deb")/../linux/stage-files.sh"

# Every entry carries the package's time.
stamp=$(dpkg-deb --fsys-tarfile "${debs[0]}" | TZ=UTC tar -tv --full-time | awk 'NR == 1 { print $4, $5 }')
epoch=$(date -u -d "$stamp UTC" +%s)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$stage_files" "$build" "$scratch/staged"
cp "$tarball/LICENSE.txt" "$tarball/THIRD-PARTY-NOTICES.txt" "$scratch/staged/"
mkdir "$scratch/again"
# Made by debhelper again, not taken from the cache of packages made before.
DRAVLIN_PACKAGE_CACHE= DEB_COMPRESSION=none DEB_DBGSYM=no SOURCE_DATE_EPOCH=$epoch \
    "$make_deb" "$scratch/staged" "$version" "$scratch/again" >/dev/null

# The members as ar lists them, each with its mode, owner and time: the same but for the
# compressor's suffix and the sizes.
members() {
    TZ=UTC ar tv "$1" | awk '{ name = $NF; sub(/\.(xz|gz|zst)$/, "", name); print $1, $2, $4, $5, $6, $7, name }'
}
failures=0
for deb in "${debs[@]}"; do
    again="$scratch/again/$(basename "$deb")"
    if [ ! -f "$again" ]; then
        echo "FAIL: $(basename "$deb") was not made again"
        failures=$((failures + 1))
        continue
    fi
    if ! diff <(members "$deb") <(members "$again"); then
        echo "FAIL: $(basename "$deb") made again has other members (< package, > made again)"
        failures=$((failures + 1))
    fi
    for part in ctrl-tarfile fsys-tarfile; do
        if ! cmp <(dpkg-deb "--$part" "$deb") <(dpkg-deb "--$part" "$again"); then
            echo "FAIL: $(basename "$deb") made again has another ${part%-tarfile} archive"
            diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$again") || true
            diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") || true
            failures=$((failures + 1))
        fi
    done
    echo "made again: $(basename "$deb") ($(dpkg-deb --fsys-tarfile "$deb" | wc -c) bytes of data)"
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: made again at $stamp UTC ($epoch): the same members, control and data archives"
