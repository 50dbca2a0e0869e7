#!/usr/bin/env bash
# The installer users get, a 32-bit program, installed and uninstalled silently in the emulated
# machine (tests/windows/i386-machine), whose kernel runs 32-bit code:
#   64  in the machine's 64-bit Windows (its Wine prefix): the VST3 bundle in the 64-bit Common
#       Files, the VST2 module in the 32-bit Program Files, the entry in the 64-bit registry;
#   32  in a 32-bit Windows (a 32-bit prefix of its own): the VST2 module in Program Files, no
#       VST3 anywhere, since it needs 64-bit Windows.
# In both, the files equal the zip's and the entry's quiet uninstall command removes everything; in
# 32-bit Windows our 32-bit host's check passes on the VST2 module where it went. Upgrades, files in
# use and other folders are check-installer.sh's, on the same script.
#   check-installer-in-windows.sh <64|32> <installer.exe> <Windows zip> <32-bit host.exe> <version>
#                                 <installer-check-functions.sh>
# Run as a check of the machine's (a "sh" check), which sets WINEPREFIX (the 64-bit prefix, its
# server running), DRAVLIN_WINE32, DRAVLIN_WINE64 (the loaders) and DRAVLIN_WIN32_PREFIX. Prints
# one line a check, "FAIL: ..." for each that fails.
set -euo pipefail

if [ $# -ne 6 ] || { [ "$1" != 64 ] && [ "$1" != 32 ]; }; then
    echo "usage: $0 <64|32> <installer.exe> <Windows zip> <32-bit host.exe> <version> <installer-check-functions.sh>" >&2
    exit 2
fi
windows_bits=$1 installer=$2 zip=$3 host32=$4 version=$5
for file in "$installer" "$zip" "$host32" "$6"; do
    [ -f "$file" ] || { echo "check-installer-in-windows.sh: no $file" >&2; exit 2; }
done
for variable in WINEPREFIX DRAVLIN_WINE32 DRAVLIN_WINE64 DRAVLIN_WIN32_PREFIX; do
    [ -n "${!variable:-}" ] || { echo "check-installer-in-windows.sh: $variable is not set (the emulated machine sets it)" >&2; exit 2; }
done
# shellcheck source=installer-check-functions.sh
source "$6"

scratch=$(mktemp -d /tmp/installer-check-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" -d "$scratch/zip"
unpacked="$scratch/zip/QuorlixDravlin-$version-windows"
[ -d "$unpacked" ] || { echo "check-installer-in-windows.sh: $zip holds no QuorlixDravlin-$version-windows" >&2; exit 1; }

product="Quorlix Dravlin"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorlix Dravlin'
vst2_module="$product 32bit.dll"
if [ "$windows_bits" = 64 ]; then
    wine=$DRAVLIN_WINE64
    program_files_32="Program Files (x86)"
    # The machine's Wine server for this prefix serves its other checks too, and keeps running: the
    # registry's files on disk, which it writes when it stops, are check-installer.sh's to read.
    registry_on_disk=no
else
    # A 32-bit Windows: its own prefix, and its own Wine server while the check runs.
    export WINEPREFIX=$DRAVLIN_WIN32_PREFIX
    wine=$DRAVLIN_WINE32
    program_files_32="Program Files"
    wineserver -p
    trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
fi
drive_c=$WINEPREFIX/drive_c
product_folder="$drive_c/Program Files/$product"
vst3_folder="$drive_c/Program Files/Common Files/VST3"
vst3_bundle="$vst3_folder/$product.vst3"
vst2_folder="$drive_c/$program_files_32/Steinberg/VstPlugins"
for folder in "$vst3_folder" "$drive_c/$program_files_32/Steinberg"; do
    [ ! -e "$folder" ] || { echo "check-installer-in-windows.sh: $(shown "$folder") is there before the install" >&2; exit 1; }
done

# Wine tells programs it is Windows 7 unless told otherwise; the modules, and so their installer,
# need Windows 10, which the users' machines run.
"$wine" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1

expect_run "the silent install in ${windows_bits}-bit Windows" "$installer" /S

check_same "$unpacked/VST2 32-bit" "$vst2_folder" "the VST2 module"
if [ "$windows_bits" = 64 ]; then
    check_same "$unpacked/VST3/$product.vst3" "$vst3_bundle" "the VST3 bundle"
else
    found=$(cd "$drive_c" && find . -iname '*.vst3' | head -5)
    [ -z "$found" ] && [ ! -e "$vst3_folder" ] && ok "no VST3 plug-in or folder in 32-bit Windows" \
        || fail "a VST3 plug-in or folder in 32-bit Windows: $(tr '\n' ' ' <<<"$found")"
fi
[ -f "$product_folder/Uninstall.exe" ] && cmp -s "$unpacked/LICENSE.txt" "$product_folder/LICENSE.txt" \
    && ok "the uninstaller and the licence in the product folder" \
    || fail "no uninstaller or licence in $(shown "$product_folder")"
[ "$(entry_value DisplayVersion)" = "$version" ] && ok "the uninstall entry's DisplayVersion is $version" \
    || fail "the uninstall entry's DisplayVersion is '$(entry_value DisplayVersion)', expected $version"
if [ "$windows_bits" = 64 ] && "$wine" reg query "$key" /reg:32 >/dev/null 2>&1; then
    fail "the uninstall entry is in the 32-bit registry, where a 64-bit Windows keeps 32-bit programs'"
fi

# Our host's check of the VST2 module, where the installer put it in 32-bit Windows. (In 64-bit
# Windows, Package.Windows.Vst2.Host loads the same bytes in the same prefix.)
if [ "$windows_bits" = 32 ]; then
    check_installed_module "$DRAVLIN_WINE32" "$host32" vst2 "C:\\$program_files_32\\Steinberg\\VstPlugins\\$vst2_module"
fi

uninstall
for folder in "$product_folder" "$vst3_folder" "$drive_c/$program_files_32/Steinberg"; do
    check_left "$folder" "" "after the uninstall, the folder the installer made"
done
check_nothing_left "after the uninstall"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
