#!/usr/bin/env bash
# The -dbgsym package beside the Debian package: for every program and plug-in of the unpacked
# package, a debug file under usr/lib/debug/.build-id named by its build ID and holding its DWARF
# information, and nothing else; its control fields naming those IDs and the package's exact
# version. And gdb, given only the unpacked -dbgsym as its debug folder, finds the source line of
# the processor's processBlock in the stripped VST3 plug-in, as a user's debugger would.
#   deb-debug-symbols.sh <-dbgsym .deb> <version> <unpacked package root>
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <-dbgsym .deb> <version> <unpacked package root>" >&2
    exit 2
fi
dbgsym=$1 version=$2 root=$3

# shellcheck source=expect-same.sh
source "$(dirname "$0")/expect-same.sh"

[ -f "$dbgsym" ] || { echo "FAIL: no -dbgsym package $dbgsym" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$dbgsym" "$scratch"

# The build ID of each program and plug-in, and the debug file each needs.
ids=() expected=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    id=$(readelf -nW "$file" | sed -n 's/^.*Build ID: *//p')
    [ -n "$id" ] || { echo "FAIL: ${file#"$root"/} has no build ID"; failures=$((failures + 1)); continue; }
    ids+=("$id")
    expected+=("usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug")
done < <(find "$root" -type f -print0)
[ ${#ids[@]} -eq 5 ] || { echo "FAIL: ${#ids[@]} programs and plug-ins in $root, not 5"; exit 1; }

check "$(dpkg-deb -f "$dbgsym" Package Depends)" \
    "$(printf 'Package: quorlix-dravlin-dbgsym\nDepends: quorlix-dravlin (= %s)' "$version")" \
    "the -dbgsym package's name and its dependency on this version"
check "$(dpkg-deb -f "$dbgsym" Build-Ids | tr ' ' '\n' | LC_ALL=C sort)" \
    "$(printf '%s\n' "${ids[@]}" | LC_ALL=C sort)" "the build IDs its control file names"
check "$(cd "$scratch" && find . -type f -printf '%P\n' | LC_ALL=C sort)" \
    "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" "its files: one debug file a build ID"

without_dwarf=
for file in "${expected[@]}"; do
    [ -f "$scratch/$file" ] || continue
    # grep reads all of readelf's output (no -q): quitting at the first match could end readelf
    # with SIGPIPE, which pipefail counts as the pipe's failure.
    readelf -SW "$scratch/$file" 2>/dev/null | grep -E '\] \.debug_info ' >/dev/null || without_dwarf+="$file "
done
check "$without_dwarf" "" "DWARF information (.debug_info) in every debug file"

vst3="$root/usr/lib/vst3/Quorlix Dravlin.vst3/Contents/x86_64-linux/Quorlix Dravlin.so"
line=$(gdb -nx -batch -ex "set debug-file-directory $scratch/usr/lib/debug" -ex "file \"$vst3\"" \
    -ex "info line QuorlixDravlinAudioProcessor::processBlock" 2>&1 | grep -m1 '^Line ' || true)
if [[ "$line" == *'QuorlixDravlinAudioProcessor.cpp"'* ]]; then
    echo "ok: gdb finds processBlock through the -dbgsym package: $line"
else
    echo "FAIL: gdb does not find processBlock's source line in the stripped VST3 plug-in with the -dbgsym package (it says: ${line:-nothing})"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
