#!/usr/bin/env bash
# Makes the Windows installer (installer.nsi beside this script) from a staged Windows root, as
# scripts/package stages it: "VST3/Quorlix Dravlin.vst3", "VST2 32-bit/Quorlix Dravlin 32bit.dll",
# LICENSE.txt, THIRD-PARTY-NOTICES.txt and THIRD-PARTY-LICENCES.txt.
#   make-installer.sh <staged root> <version> <output .exe>
# The installer is written under a hidden name in the output's folder and renamed when complete.
# The same root (files, and their times, which the installer keeps) gives the same bytes, so an
# installer of the same input is taken from the user's cache folder rather than made again
# (packaging/reuse-output.sh).
#   DRAVLIN_INSTALLER_TARGET   NSIS's target: x86-unicode, the installer users get, unless given;
#                              amd64-unicode makes the same installer as a 64-bit program, for the
#                              checks on a machine that runs no 32-bit code
set -euo pipefail

fail() {
    echo "make-installer: $*" >&2
    exit 1
}

[ $# -eq 3 ] || fail "usage: make-installer.sh <staged Windows root> <version> <output .exe>"
root=$1 version=$2 output=$3
here=$(cd "$(dirname "$0")" && pwd)

product="Quorlix Dravlin"
bundle="VST3/$product.vst3"
required=("$bundle/Contents/x86_64-win/$product.vst3" "VST2 32-bit/$product 32bit.dll"
    LICENSE.txt THIRD-PARTY-NOTICES.txt THIRD-PARTY-LICENCES.txt)

[ -d "$root" ] || fail "no staged root $root"
for file in "${required[@]}"; do
    [ -f "$root/$file" ] || fail "no $file in $root"
done
[[ "$version" =~ ^[0-9][0-9A-Za-z.+~-]*$ ]] || fail "version '$version' must start with a digit and hold only letters, digits and . + ~ -"
[[ "$output" == *.exe ]] || fail "the output $output must end in .exe"
out_dir=$(dirname "$output")
[ -d "$out_dir" ] || fail "no folder $out_dir for the output"
command -v makensis >/dev/null || fail "no makensis (Debian's nsis; run scripts/setup)"
target=${DRAVLIN_INSTALLER_TARGET:-x86-unicode}
case "$target" in
    x86-unicode | amd64-unicode) ;;
    *) fail "DRAVLIN_INSTALLER_TARGET '$target' must be x86-unicode or amd64-unicode" ;;
esac

# The version resource takes four numbers: the version's leading ones, zeros after.
numbers=$(grep -oE '^[0-9]+(\.[0-9]+){0,3}' <<<"$version")
IFS=. read -r -a parts <<<"$numbers"
while [ ${#parts[@]} -lt 4 ]; do
    parts+=(0)
done
vi_version=$(IFS=.; echo "${parts[*]}")
for part in "${parts[@]}"; do
    [ "$part" -le 65535 ] || fail "version '$version': $part is too large for Windows' version resource"
done

root=$(cd "$root" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/make-installer-XXXXXX")
partial=$(mktemp "$out_dir/.$(basename "$output").XXXXXX")
trap 'rm -rf "$work" "$partial"' EXIT

# The bundle's files in a fixed order, for the installer to write (the uninstaller removes the
# bundle whole). Names reach NSIS strings as they are: only plain characters pass.
files=$(cd "$root/$bundle" && find . -mindepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort)
others=$(cd "$root/$bundle" && find . -mindepth 1 ! -type f ! -type d)
[ -z "$others" ] || fail "$root/$bundle holds something other than files and folders: $others"
bad=$(printf '%s\n' "$files" | grep -v '^[A-Za-z0-9 ._+()/-]*$' || true)
[ -z "$bad" ] || fail "names the installer cannot take (only letters, digits, space and ._+()-): $bad"

windows() {
    echo "${1//\//\\}"
}
{
    echo "; Made by make-installer.sh from $bundle."
    echo '!macro DravlinInstallVst3Files BUNDLE'
    current=
    while IFS= read -r file; do
        folder=$(dirname "$file")
        if [ "$folder" != "$current" ]; then
            if [ "$folder" = . ]; then
                echo '    SetOutPath "${BUNDLE}"'
            else
                echo "    SetOutPath \"\${BUNDLE}\\$(windows "$folder")\""
            fi
            current=$folder
        fi
        echo "    !insertmacro DravlinInstallFile \"$root/$bundle/$file\" \"$(basename "$file")\""
    done <<<"$files"
    echo '!macroend'
} >"$work/files.nsh"

# What the installed files take, for the list of installed programs: the bundle, the VST2 module,
# the texts (the uninstaller's own hundred or so KiB left out).
estimated_kib=$(cd "$root" && find "$bundle" "VST2 32-bit/$product 32bit.dll" LICENSE.txt THIRD-PARTY-NOTICES.txt THIRD-PARTY-LICENCES.txt \
    -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d\n", (total + 1023) / 1024 }')

# makensis spends most of its time compressing: an installer of the same input is taken from the
# cache (reuse-output.sh). The key covers everything the bytes depend on: NSIS itself, the script,
# this file, the version and every staged entry (the rest of the definitions, the file list and
# the size, are made from those).
# shellcheck source=../reuse-output.sh
source "$here/../reuse-output.sh"
key=$( (dpkg-query -W -f='${Version}' nsis 2>/dev/null || makensis -VERSION
        cat "$here/installer.nsi" "$here/make-installer.sh"
        echo "$version $target"
        tree_fingerprint "$root") | output_key).exe
if ! reuse_output "$key" "$partial"; then
    if ! makensis -V2 -WX -NOCD -INPUTCHARSET UTF8 \
        "-DVERSION=$version" "-DVI_VERSION=$vi_version" "-DROOT=$root" "-DFILES=$work/files.nsh" \
        "-DESTIMATED_SIZE=$estimated_kib" "-DOUTFILE=$partial" "-DTARGET=$target" \
        "$here/installer.nsi" >"$work/makensis.log" 2>&1; then
        cat "$work/makensis.log" >&2
        fail "makensis failed"
    fi
    keep_output "$key" "$partial"
fi
chmod 644 "$partial"
mv -f "$partial" "$output"
