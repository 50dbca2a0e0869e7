#!/usr/bin/env bash
# Lists the classes of a VST3 bundle, once from its module's factory and once from its
# moduleinfo.json, and checks both against the expected table.
#   vst3-classes.sh <dravlin-vst3-classes> <bundle> <expected table>
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <dravlin-vst3-classes> <bundle> <expected table>" >&2
    exit 2
fi
host=$1 expected_table=$3
bundle=$(realpath "$2")
name=$(basename "$bundle" .vst3)
module="$bundle/Contents/$(uname -m)-linux/$name.so"
moduleinfo="$bundle/Contents/Resources/moduleinfo.json"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
grep -v '^#' "$expected_table" >"$scratch/expected"

status=0
for source in factory moduleinfo; do
    case $source in
        factory) path=$module ;;
        moduleinfo) path=$moduleinfo ;;
    esac
    if ! "$host" "$source" "$path" >"$scratch/$source"; then
        echo "FAIL: the $source could not be listed ($path)"
        status=1
    elif ! diff -u --label expected --label "$source" "$scratch/expected" "$scratch/$source"; then
        echo "FAIL: the classes of the $source differ from the table"
        status=1
    else
        echo "ok: the $source lists $(wc -l <"$scratch/$source") classes as the table does"
    fi
done
exit "$status"
