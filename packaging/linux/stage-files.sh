#!/usr/bin/env bash
# Copies the Linux programs and plug-ins from a build folder (scripts/build) into a folder laid out
# as the releases hold them, as they were built: with their debug information, which the Debian
# package moves into its -dbgsym package and the tarball strips (strip-binaries.sh).
#   stage-files.sh <build folder> <folder to copy into>
# The folder to copy into may exist; what the table names is replaced in it.
set -euo pipefail

fail() {
    echo "stage-files: $*" >&2
    exit 1
}
[ $# -eq 2 ] || fail "usage: stage-files.sh <build folder> <folder to copy into>"
build=$1 into=$2
[ -d "$build" ] || fail "no build folder $build"

artefacts="$build/packaging/QuorlixDravlin_artefacts/Release"
# The path in the release, then the build's file or folder.
files=(
    "vst3/Quorlix Dravlin.vst3" "$artefacts/VST3/Quorlix Dravlin.vst3"
    "vst/libQuorlix Dravlin.so" "$artefacts/VST/libQuorlix Dravlin.so"
    "lv2/Quorlix Dravlin.lv2" "$artefacts/LV2/Quorlix Dravlin.lv2"
    "bin/Quorlix Dravlin" "$artefacts/Standalone/Quorlix Dravlin"
    "bin/dravlin-render" "$build/tools/render/dravlin-render"
)
for ((i = 0; i < ${#files[@]}; i += 2)); do
    inside=${files[i]} from=${files[i + 1]}
    [ -e "$from" ] || fail "no $from; build it first (scripts/build)"
    mkdir -p "$into/$(dirname "$inside")"
    rm -rf "${into:?}/$inside"
    cp -R "$from" "$into/$inside"
done
