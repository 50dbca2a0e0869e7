#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root with dpkg-deb, as dpkg would lay it out under /,
# after checking it as dpkg and lintian read it: its control fields, exactly the files of the table
# (one path a line, relative to /; blank lines and lines starting with # are left out), every entry
# owned by root, the modes dh_fixperms gives (folders and programs 0755, every other file 0644),
# the programs and plug-ins stripped, and its md5sums holding for the unpacked files.
#   deb-unpack.sh <package .deb> <version> <table> <folder to unpack into>
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 <package .deb> <version> <table> <folder to unpack into>" >&2
    exit 2
fi
deb=$1 version=$2 table=$3 root=$4

# shellcheck source=expect-same.sh
source "$(dirname "$0")/expect-same.sh"

[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; exit 1; }

check "$(dpkg-deb -f "$deb" Package Version Architecture)" \
    "$(printf 'Package: quorlix-dravlin\nVersion: %s\nArchitecture: %s' "$version" "$(dpkg --print-architecture)")" \
    "the package's name, version and architecture"

# "mode owner/group size date time ./path": the path may hold spaces.
listing=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner)
entries=$(sed -E 's|^([^ ]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ \./(.*)$|\1 \2 \3|' <<<"$listing")
check "$(awk '$1 !~ /^d/ { sub(/^[^ ]+ [^ ]+ /, ""); print }' <<<"$entries" | LC_ALL=C sort)" \
    "$(grep -vE '^(#|$)' "$table" | LC_ALL=C sort)" "the files in $(basename "$deb")"
check "$(awk '$2 != "0/0"' <<<"$entries")" "" "every entry owned by root (0/0)"
check "$(awk '{ mode = $1; sub(/^[^ ]+ [^ ]+ /, "") }
    mode ~ /^d/ { if (mode != "drwxr-xr-x") print mode, $0; next }
    /^usr\/bin\// { if (mode != "-rwxr-xr-x") print mode, $0; next }
    mode != "-rw-r--r--" { print mode, $0 }' <<<"$entries")" "" "modes 0755 for folders and programs, 0644 for the rest"

rm -rf "$root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
echo "unpacked $(basename "$deb") into $root"

# The sums dpkg keeps of what it installed.
if (cd "$root" && dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./md5sums | md5sum --check --quiet --strict); then
    echo "ok: md5sums hold for every file"
else
    echo "FAIL: md5sums"
    failures=$((failures + 1))
fi

# dh_strip leaves no symbol table beside the dynamic one.
unstripped=
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    # grep reads all of readelf's output (no -q): quitting at the first match could end readelf
    # with SIGPIPE, which pipefail counts as the pipe's failure.
    if readelf -SW "$file" | grep -E '\] \.symtab ' >/dev/null; then
        unstripped+="${file#"$root"/}"$'\n'
    fi
done < <(find "$root" -type f -print0)
check "${unstripped%$'\n'}" "" "programs and plug-ins stripped"

[ "$failures" -eq 0 ]
