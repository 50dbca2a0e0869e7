#!/usr/bin/env bash
# Installs and uninstalls the Windows installer silently, as a user's deployment tool would, in a
# Wine prefix made for this run alone (a fresh Windows, removed afterwards; copied from one Wine
# made once and the user's cache folder keeps), through Wine's 64-bit loader:
#   1. the default folders, with a file of the user's already in the VST2 folder: the files land
#      where hosts look and equal the unpacked zip's; the entry in the list of installed programs;
#      the installed VST3 passes our host's check where it lies; the quiet uninstall command of that
#      entry removes all of ours and leaves the user's files (one put into the product folder too);
#   2. the VST2 module into a folder given with /D= that does not exist yet; a second install over
#      the first keeps that folder; a third into the default folder removes the module from the
#      folder chosen before, with the folders made for it; the uninstall then removes all of ours,
#      the folders the first install made included;
#   3. an upgrade from an earlier version (an installer made here by make-installer.sh from the
#      zip's files, its module changed and its bundle holding one file more) while our host holds
#      the earlier VST3 module loaded: the earlier bundle's other files go at once, the module is
#      replaced at the restart (the installer ends with 3010), which Wine's restart does; then an
#      uninstall while the host holds the module again: it ends with 3010, and its entry stays
#      until the restart has removed the rest.
#   4. on Windows 7 (Wine told so, in a prefix of its own) the installer refuses and installs nothing.
# The quiet uninstall command returns only once the uninstall is done, with its status.
# The installer is a 32-bit program. Where this machine runs no 32-bit code,
# DRAVLIN_INSTALLER_TARGET=amd64-unicode has the check make the same installer as a 64-bit program
# from the zip's files and check that (the earlier version's too); the emulated machine then runs
# the one users get (check-installer-in-windows.sh).
#   check-installer.sh <wine64 loader> <installer.exe> <unpacked Windows zip> <host.exe> <version>
#                      <make-installer.sh>
# Prints one line a check, "FAIL: ..." for each that fails.
set -euo pipefail

if [ $# -ne 6 ]; then
    echo "usage: $0 <wine64 loader> <installer.exe> <unpacked Windows zip> <host.exe> <version> <make-installer.sh>" >&2
    exit 2
fi
wine64=$1 installer=$2 unpacked=$3 host=$4 version=$5 make_installer=$6
for file in "$wine64" "$installer" "$host" "$make_installer"; do
    [ -f "$file" ] || { echo "check-installer.sh: no $file" >&2; exit 2; }
done
[ -d "$unpacked" ] || { echo "check-installer.sh: no $unpacked" >&2; exit 2; }

# Where the fresh prefix is kept between runs (read before HOME changes below).
cache_folder=${XDG_CACHE_HOME:-$HOME/.cache}/quorlix-dravlin
# Everything Wine writes goes under one short folder: the Wine server's socket path is limited.
scratch=$(mktemp -d /tmp/dravlin-installer-XXXXXX)
export WINEPREFIX=$scratch/prefix HOME=$scratch/home TMPDIR=$scratch/tmp
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;winebus.sys,wineusb.sys=d"
mkdir -p "$HOME" "$TMPDIR"
# This prefix's Wine server only (WINEPREFIX names it), then the prefix.
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

# ok, fail, run, uninstall and the other checks' steps.
# shellcheck source=installer-check-functions.sh
source "$(dirname "$0")/installer-check-functions.sh"
wine=$wine64

drive_c=$WINEPREFIX/drive_c
# The folders, inside the prefix, that a 64-bit Windows gives the installer.
product="Quorlix Dravlin"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorlix Dravlin'
product_folder="$drive_c/Program Files/$product"
vst3_folder="$drive_c/Program Files/Common Files/VST3"
vst3_bundle="$vst3_folder/$product.vst3"
default_vst2="$drive_c/Program Files (x86)/Steinberg/VstPlugins"
vst2_module="$product 32bit.dll"

# A fresh Windows, as it is after its installation: the prefix PREFIX as Wine first makes it.
make_prefix() {
    WINEPREFIX=$1 "$wine64" wineboot --init >/dev/null 2>&1 && WINEPREFIX=$1 wineserver --wait
}

# Made once for this Wine and kept: making one takes Wine some 10 s of a processor, copying it a
# fifth of a second. Where the cache folder cannot be written, each run makes its own.
start=$SECONDS
prefix_key=$( (dpkg-query -W -f='${Package} ${Version}\n' wine64 2>/dev/null || true
    echo "$WINEDLLOVERRIDES"; declare -f make_prefix) | sha256sum | cut -c1-16)
pristine=$cache_folder/wine-prefix-$prefix_key
if [ ! -f "$pristine/system.reg" ] && mkdir -p "$cache_folder" 2>/dev/null && [ -w "$cache_folder" ]; then
    new_prefix=$(mktemp -d "$pristine.new.XXXXXX")
    if make_prefix "$new_prefix/prefix" && [ -f "$new_prefix/prefix/system.reg" ]; then
        # Another run may have kept its own meanwhile: the first one stays.
        mv -T "$new_prefix/prefix" "$pristine" 2>/dev/null || true
    fi
    rm -rf "$new_prefix"
    # The prefixes of an earlier Wine.
    find "$cache_folder" -maxdepth 1 -name 'wine-prefix-*' ! -name "wine-prefix-$prefix_key*" \
        -exec rm -rf {} + 2>/dev/null || true
fi
if [ -f "$pristine/system.reg" ]; then
    cp -a "$pristine" "$WINEPREFIX"
    # Wine links the user's Desktop, Documents and the like to the home folder of the run that
    # made the prefix: to this one's, as a prefix made now would.
    find "$WINEPREFIX/drive_c/users" -type l -lname '/*' -exec ln -sfn "$HOME" {} \;
    echo "time: a fresh Wine prefix, copied from $pristine, took $(seconds "$start") s"
else
    make_prefix "$WINEPREFIX"
    echo "time: a fresh Wine prefix took $(seconds "$start") s"
fi
[ -f "$WINEPREFIX/system.reg" ] || { echo "check-installer.sh: Wine made no prefix in $WINEPREFIX" >&2; exit 1; }

# Copies the unpacked zip's files to FOLDER, an installer's staged root. The zip holds no folder
# entries: its folders carry the time they were unpacked at, which would miss the package cache
# every run, so they take the files' time.
#   copy_unpacked <folder>
copy_unpacked() {
    cp -a "$unpacked" "$1"
    find "$1" -type d -exec touch -r "$unpacked/LICENSE.txt" {} +
}
# Makes an installer of the staged ROOT as make-installer.sh does (kept in the package cache), its
# messages in the scratch folder's make.log.
#   make_installer_of <root> <version> <output.exe>
make_installer_of() {
    DRAVLIN_PACKAGE_CACHE=${DRAVLIN_PACKAGE_CACHE-$cache_folder/packages} \
        "$make_installer" "$@" >"$scratch/make.log" 2>&1
}

# The same installer as a 64-bit program, where this machine runs no 32-bit one.
if [ -n "${DRAVLIN_INSTALLER_TARGET:-}" ]; then
    start=$SECONDS
    copy_unpacked "$scratch/current"
    if ! make_installer_of "$scratch/current" "$version" "$scratch/setup.exe"; then
        echo "check-installer.sh: the installer was not made as $DRAVLIN_INSTALLER_TARGET: $(cat "$scratch/make.log")" >&2
        exit 1
    fi
    installer=$scratch/setup.exe
    echo "the same installer made as $DRAVLIN_INSTALLER_TARGET, from the zip's files, is checked ($(seconds "$start") s)"
fi

# One Wine server for the whole check, kept running: each Wine command then starts in a fifth of a
# second, where a server of its own takes two.
wineserver -p

# Wine tells programs it is Windows 7 unless told otherwise; the modules, and so their installer,
# need Windows 10, which the users' machines run.
"$wine64" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
reported=$("$wine64" cmd /c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9][0-9.]*' | head -n 1 || true)
[[ "$reported" == 10.* ]] && ok "the prefix reports Windows $reported" \
    || fail "the prefix reports Windows '$reported', expected 10"

# 1. Default folders.
mkdir -p "$default_vst2"
echo "a user's own plug-in" >"$default_vst2/Users Own Plugin.dll"

expect_run "the silent install" "$installer" /S

check_same "$unpacked/VST3/$product.vst3" "$vst3_bundle" "the VST3 bundle"
check_same "$unpacked/VST2 32-bit" "$default_vst2" "the VST2 module"
for text in LICENSE.txt THIRD-PARTY-NOTICES.txt THIRD-PARTY-LICENCES.txt; do
    cmp -s "$unpacked/$text" "$product_folder/$text" && ok "$text in the product folder" \
        || fail "$text missing from $(shown "$product_folder") or different from the zip's"
done
[ -f "$product_folder/Uninstall.exe" ] && ok "the uninstaller in the product folder" \
    || fail "no uninstaller in $(shown "$product_folder")"

# The entry in the list of installed programs (the 64-bit registry, where a 64-bit Windows lists
# a 64-bit program).
windows_product='C:\Program Files\Quorlix Dravlin'
expected_values=(
    DisplayName "$product"
    DisplayVersion "$version"
    Publisher Quorlix
    UninstallString "\"$windows_product\\Uninstall.exe\""
    QuietUninstallString "\"$windows_product\\Uninstall.exe\" /S _?=$windows_product"
    InstallLocation "$windows_product"
    NoModify 0x1
    NoRepair 0x1
)
for ((i = 0; i < ${#expected_values[@]}; i += 2)); do
    name=${expected_values[i]} expected=${expected_values[i + 1]}
    value=$(entry_value "$name")
    [ "$value" = "$expected" ] && ok "the uninstall entry's $name is $expected" \
        || fail "the uninstall entry's $name is '$value', expected '$expected'"
done
size=$(entry_value EstimatedSize)
[[ "$size" =~ ^0x[0-9a-f]+$ ]] && [ $((size)) -gt 1000 ] && ok "the uninstall entry's EstimatedSize is $((size)) KiB" \
    || fail "the uninstall entry's EstimatedSize is '$size', expected a size in KiB"
if "$wine64" reg query "$key" /reg:32 >/dev/null 2>&1; then
    fail "the uninstall entry is in the 32-bit registry as well"
fi

# Our host's check of the VST3 module, where the installer put it.
check_installed_module "$wine64" "$host" vst3 \
    'C:\Program Files\Common Files\VST3\Quorlix Dravlin.vst3\Contents\x86_64-win\Quorlix Dravlin.vst3'

echo "the user's notes" >"$product_folder/My notes.txt"
uninstall
check_left "$product_folder" "My notes.txt" "after the uninstall, the product folder"
check_left "$default_vst2" "Users Own Plugin.dll" "after the uninstall, the VST2 folder"
check_left "$vst3_folder" "" "after the uninstall, the VST3 folder the installer made"
rm "$product_folder/My notes.txt"
rmdir "$product_folder"
check_nothing_left "after the uninstall"

# 2. The VST2 module into a folder of the user's choice, which does not exist yet; installed over
# once more as it is; then moved back to the default folder by a third install.
chosen='C:\Audio Plugins\VST2 32-bit'
chosen_folder="$drive_c/Audio Plugins/VST2 32-bit"
installer_windows=$("$wine64" winepath --windows "$installer" 2>/dev/null | tr -d '\r')
# Installs silently into the VST2 folder $1 (Windows' path). Windows hands the installer its
# command line as written, and NSIS takes all after /D= as the folder, spaces and all; Wine would
# quote an argument with spaces, so a batch file writes it.
install_into() {
    local started=$SECONDS
    run_line "\"$installer_windows\" /S /D=$1"
    settle
    [ "$status" = 0 ] && ok "the silent install into $1 succeeded ($(seconds "$started") s)" \
        || fail "the silent install into $1 ended with '$status': $(cat "$scratch/run.log")"
}

install_into "$chosen"
check_same "$unpacked/VST2 32-bit" "$chosen_folder" "the VST2 module in the folder chosen"
check_left "$default_vst2" "Users Own Plugin.dll" "with another folder chosen, the default VST2 folder"

# Over the first install, without /D=: the folder of the first.
expect_run "the silent install over the first" "$installer" /S
check_same "$unpacked/VST2 32-bit" "$chosen_folder" "over the first install, the VST2 module in the folder chosen before"
check_left "$default_vst2" "Users Own Plugin.dll" "over the first install, the default VST2 folder"

# Into the default folder: the module in the folder chosen before goes, with the folders made for it.
install_into 'C:\Program Files (x86)\Steinberg\VstPlugins'
check_left "$default_vst2" "$(printf '%s\n' "$vst2_module" "Users Own Plugin.dll" | LC_ALL=C sort)" \
    "moved back, the default VST2 folder"
check_left "$drive_c/Audio Plugins" "" "moved back, the folders made for the folder chosen before"

# The folders the first install made go, though later installs found them there.
uninstall
check_left "$default_vst2" "Users Own Plugin.dll" "after the last uninstall, the default VST2 folder"
check_left "$vst3_folder" "" "after the last uninstall, the VST3 folder the first install made"
check_nothing_left "after the last uninstall"

# 3. An upgrade from an earlier version while a host holds its VST3 module loaded. The earlier
# version: the zip's files, its module one byte longer (data after the image, which Windows loads
# all the same) and one file more in the bundle, at the zip's times, so that its installer comes
# from the package cache after the first run.
earlier_root="$scratch/earlier"
copy_unpacked "$earlier_root"
module_path="Contents/x86_64-win/$product.vst3"
earlier_bundle="$earlier_root/VST3/$product.vst3"
printf '\0' >>"$earlier_bundle/$module_path"
echo "a file only the earlier version has" >"$earlier_bundle/Contents/Resources/earlier-version.txt"
# What changed, back at the zip's time.
touch -r "$unpacked/LICENSE.txt" "$earlier_bundle/$module_path" "$earlier_bundle/Contents/Resources" \
    "$earlier_bundle/Contents/Resources/earlier-version.txt"
earlier="$scratch/earlier-setup.exe"
if ! make_installer_of "$earlier_root" 0.9.0 "$earlier"; then
    fail "the earlier version's installer was not made: $(cat "$scratch/make.log")"
else
    expect_run "the silent install of the earlier version" "$earlier" /S
    check_same "$earlier_root/VST3/$product.vst3" "$vst3_bundle" "the earlier version's VST3 bundle"
    [ "$(entry_value DisplayVersion)" = 0.9.0 ] && ok "the uninstall entry's DisplayVersion is 0.9.0" \
        || fail "the uninstall entry's DisplayVersion is '$(entry_value DisplayVersion)', expected 0.9.0"

    # Our host loads the module, as a running host would, until its input ends.
    windows_module="C:\\Program Files\\Common Files\\VST3\\$product.vst3\\Contents\\x86_64-win\\$product.vst3"
    # Holds the installed VST3 module loaded in our host until release is called.
    hold() {
        rm -f "$scratch/hold.in" "$scratch/hold.log"
        mkfifo "$scratch/hold.in"
        "$wine64" "$host" hold "$windows_module" <"$scratch/hold.in" >"$scratch/hold.log" 2>&1 &
        holder=$!
        exec 7>"$scratch/hold.in"
        local waited=0
        until grep -q holding "$scratch/hold.log" 2>/dev/null; do
            if [ "$waited" -ge 300 ] || ! kill -0 "$holder" 2>/dev/null; then
                fail "our host did not load the installed module: $(cat "$scratch/hold.log")"
                break
            fi
            sleep 0.1
            waited=$((waited + 1))
        done
    }
    release() {
        exec 7>&-
        wait "$holder" || true
    }
    # Windows' restart, as Wine does it: the renames and deletions left for it, then RunOnce.
    restart() {
        "$wine64" wineboot --restart >/dev/null 2>&1 || fail "Wine's restart failed"
        settle
    }
    pending() {
        "$wine64" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null \
            | tr -d '\r' | grep -c "$product" || true
    }

    hold
    start=$SECONDS
    run_line "\"$installer_windows\" /S"
    settle
    [ "$status" = 3010 ] && ok "the upgrade over a module in use ended with 3010, a restart needed ($(seconds "$start") s)" \
        || fail "the upgrade over a module in use ended with $status, expected 3010: $(cat "$scratch/run.log")"
    [ ! -e "$vst3_bundle/Contents/Resources/earlier-version.txt" ] \
        && ok "the upgrade removed the file only the earlier bundle had" \
        || fail "the upgrade left the earlier bundle's $(shown "$vst3_bundle/Contents/Resources/earlier-version.txt")"
    cmp -s "$earlier_bundle/$module_path" "$vst3_bundle/$module_path" && [ -f "$vst3_bundle/$module_path.new" ] \
        && ok "the module in use stays until the restart, the new one beside it" \
        || fail "the module in use was not left in place with the new one beside it"
    [ "$(pending)" -gt 0 ] && ok "the module's replacement waits for the restart" \
        || fail "nothing of $product waits for the restart"
    [ "$(entry_value DisplayVersion)" = "$version" ] && ok "the uninstall entry's DisplayVersion is $version" \
        || fail "the uninstall entry's DisplayVersion is '$(entry_value DisplayVersion)', expected $version"
    release
    restart
    check_same "$unpacked/VST3/$product.vst3" "$vst3_bundle" "after the restart, the VST3 bundle"
    check_left "$vst3_bundle/Contents/x86_64-win" "$product.vst3" "after the restart, the module's folder"
    [ "$(pending)" = 0 ] && ok "after the restart, nothing waits for another" \
        || fail "after the restart, $product still waits in PendingFileRenameOperations"

    # The uninstall while the module is in use: its entry stays until the restart has done the rest.
    hold
    uninstall 3010
    [ -n "$(entry_value DisplayName)" ] && ok "with a module left for the restart, the uninstall entry stays" \
        || fail "the uninstall entry is gone though a module waits for the restart"
    release
    restart
    check_nothing_left "after the uninstall and the restart"
fi

# 4. On a Windows older than 10 (Wine told it is Windows 7, in a prefix of its own) the installer
# refuses: it ends with 2, as NSIS ends an install its script stops, and installs nothing.
old_windows=$scratch/windows7
if [ -f "$pristine/system.reg" ]; then
    cp -a "$pristine" "$old_windows"
else
    make_prefix "$old_windows"
fi
WINEPREFIX=$old_windows "$wine64" reg add 'HKCU\Software\Wine' /v Version /d win7 /f >/dev/null 2>&1
reported=$(WINEPREFIX=$old_windows "$wine64" cmd /c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9][0-9.]*' | head -n 1 || true)
[[ "$reported" == 6.1.* ]] && ok "the Windows 7 prefix reports Windows $reported" \
    || fail "the Windows 7 prefix reports Windows '$reported', expected 6.1"
status=0
WINEPREFIX=$old_windows "$wine64" "$installer" /S >"$scratch/run.log" 2>&1 || status=$?
WINEPREFIX=$old_windows wineserver --wait
[ "$status" = 2 ] && ok "on Windows 7 the installer refuses, ending with 2" \
    || fail "on Windows 7 the installer ended with $status, expected 2: $(cat "$scratch/run.log")"
installed=$(find "$old_windows/drive_c" -path '*Quorlix*' 2>/dev/null | head -n 3)
[ -z "$installed" ] && ok "on Windows 7 nothing is installed" || fail "on Windows 7 the installer left $installed"
WINEPREFIX=$old_windows wineserver -k >/dev/null 2>&1 || true

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
