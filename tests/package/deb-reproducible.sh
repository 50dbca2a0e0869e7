#!/usr/bin/env bash
# Makes the Debian package again, from the Linux tarball's unpacked files (the same files
# scripts/package staged for it) at the time its entries carry, and checks that it holds the same
# bytes as the package scripts/package made: the package is a function of those files and that
# time alone, and holds the binaries the tarball holds.
# The package is made again uncompressed, and its members are compared with the package's
# decompressed ones, together with the names, order and times of the members: xz's output is a
# function of its input and settings, and compressing again would only spend half a minute of
# both processors to show that.
#   deb-reproducible.sh <make-deb.sh> <package .deb> <unpacked tarball folder> <version>
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 <make-deb.sh> <package .deb> <unpacked tarball folder> <version>" >&2
    exit 2
fi
make_deb=$1 deb=$2 staged=$3 version=$4

# Every entry carries the package's time.
stamp=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk 'NR == 1 { print $4, $5 }')
epoch=$(date -u -d "$stamp UTC" +%s)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Made by dpkg-deb again, not taken from the cache of packages made before.
DRAVLIN_PACKAGE_CACHE= DEB_COMPRESSION=none SOURCE_DATE_EPOCH=$epoch \
    "$make_deb" "$staged" "$version" "$scratch/again.deb"

# The members as ar lists them, each with its mode, owner and time: the same but for the
# compressor's suffix and the sizes.
members() {
    TZ=UTC ar tv "$1" | awk '{ name = $NF; sub(/\.(xz|gz|zst)$/, "", name); print $1, $2, $4, $5, $6, $7, name }'
}
failures=0
if ! diff <(members "$deb") <(members "$scratch/again.deb"); then
    echo "FAIL: the package made again has other members (< package, > made again)"
    failures=$((failures + 1))
fi
for part in ctrl-tarfile fsys-tarfile; do
    if ! cmp <(dpkg-deb "--$part" "$deb") <(dpkg-deb "--$part" "$scratch/again.deb"); then
        echo "FAIL: the package made again has another ${part%-tarfile} archive"
        failures=$((failures + 1))
    fi
done
if [ "$failures" -ne 0 ]; then
    diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$scratch/again.deb") || true
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$scratch/again.deb") || true
    exit 1
fi
echo "ok: made again at $stamp UTC ($epoch): the same members, control and data archives ($(dpkg-deb --fsys-tarfile "$deb" | wc -c) bytes of data)"
