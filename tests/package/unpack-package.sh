#!/usr/bin/env bash
# Unpacks the files scripts/package made, as a user would, after checking them: SHA256SUMS names
# exactly the archives given and their sums hold, and each archive holds exactly the files of its
# table (paths inside its one top folder, which is named after the archive), no more, no fewer.
#   unpack-package.sh <package folder> <folder to unpack into> (<archive> <table>)...
# A table lists one path a line; blank lines and lines starting with # are left out. The table "-"
# marks a file that is only summed here: its own checks (the installer's, the Debian package's,
# the source archive's) open it.
set -euo pipefail

if [ $# -lt 4 ] || [ $(($# % 2)) -ne 0 ]; then
    echo "usage: $0 <package folder> <folder to unpack into> (<archive> <table>)..." >&2
    exit 2
fi
package=$1 into=$2
shift 2

# shellcheck source=expect-same.sh
source "$(dirname "$0")/expect-same.sh"

archives=()
for ((i = 1; i <= $#; i += 2)); do
    archives+=("${!i}")
done
check "$(sed 's/^[0-9a-f]\{64\}  //' "$package/SHA256SUMS" | LC_ALL=C sort)" \
    "$(printf '%s\n' "${archives[@]}" | LC_ALL=C sort)" "SHA256SUMS names the archives"
(cd "$package" && sha256sum --check --strict SHA256SUMS) || failures=$((failures + 1))

rm -rf "$into"
mkdir -p "$into"
while [ $# -gt 0 ]; do
    archive=$1 table=$2
    shift 2
    [ "$table" = - ] && continue
    case "$archive" in
        *.tar.gz) top=${archive%.tar.gz} entries=$(tar -tzf "$package/$archive") ;;
        *.zip) top=${archive%.zip} entries=$(unzip -Z1 "$package/$archive") ;;
        *) echo "unpack-package.sh: no unpacker for $archive" >&2; exit 2 ;;
    esac
    # Files only: folders come with them, and only the tarball lists them.
    check "$(grep -v '/$' <<<"$entries" | LC_ALL=C sort)" \
        "$(grep -vE '^(#|$)' "$table" | sed "s|^|$top/|" | LC_ALL=C sort)" "the files in $archive"
    case "$archive" in
        *.tar.gz) tar -xzf "$package/$archive" -C "$into" ;;
        *.zip) unzip -q "$package/$archive" -d "$into" ;;
    esac
    echo "unpacked $archive into $into/$top"
done

[ "$failures" -eq 0 ]
