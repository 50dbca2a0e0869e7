#!/usr/bin/env bash
# Writes a Windows VST3 bundle's Contents/Resources/moduleinfo.json, the description hosts read
# instead of loading the module, as JUCE does on Windows: JUCE's helper, built for Windows, loads
# the bundle's module and writes what its factory says. The helper runs under Wine, through
# run-under-wine.sh and the environment it needs.
#   write-moduleinfo.sh <run-under-wine.sh> <wine64 loader> <helper.exe> <version> <bundle>
set -euo pipefail

if [ $# -ne 5 ]; then
    echo "write-moduleinfo.sh: expected run-under-wine.sh, the Wine loader, the helper, the version and the bundle" >&2
    exit 2
fi
run_under_wine=$1 loader=$2 helper=$3 version=$4 bundle=$5
[ -d "$bundle/Contents" ] || { echo "write-moduleinfo.sh: no VST3 bundle at $bundle" >&2; exit 2; }

# Written beside the bundle first and moved in once complete: a failed run leaves no file behind.
# (The file exists before the helper runs, so run-under-wine.sh hands it over as a Windows path.)
partial=$(mktemp "$(dirname "$bundle")/.moduleinfo-XXXXXX")
trap 'rm -f "$partial"' EXIT
# The bundle as a Windows path with forward slashes, as CMake hands it to the helper on Windows (the
# SDK names the module after what follows the last slash); a Wine prefix shows / as drive Z:.
windows_bundle="Z:$(realpath "$bundle")"
"$run_under_wine" "$loader" "$helper" -create -version "$version" -path "$windows_bundle" -output "$partial"
grep -q '"Classes"' "$partial" || { echo "write-moduleinfo.sh: the helper wrote no classes for $bundle" >&2; exit 1; }
chmod 644 "$partial"
mkdir -p "$bundle/Contents/Resources"
mv "$partial" "$bundle/Contents/Resources/moduleinfo.json"
