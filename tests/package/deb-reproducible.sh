#!/usr/bin/env bash
# Makes the Debian package again, from the Linux tarball's unpacked files (the same files
# scripts/package staged for it) at the time its entries carry, and checks that the bytes are
# those of the package scripts/package made: the package is a function of those files and that
# time alone, and holds the binaries the tarball holds.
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
DRAVLIN_PACKAGE_CACHE= SOURCE_DATE_EPOCH=$epoch "$make_deb" "$staged" "$version" "$scratch/again.deb"

if cmp "$deb" "$scratch/again.deb"; then
    echo "ok: made again at $stamp UTC ($epoch): the same $(stat -c %s "$deb") bytes, $(sha256sum <"$deb" | cut -c 1-64)"
else
    echo "FAIL: the package made again differs from $deb"
    diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$scratch/again.deb") || true
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$scratch/again.deb") || true
    exit 1
fi
