#!/usr/bin/env bash
# Checks packaging/windows/make-installer.sh on a small staged root of its own: bad input gets one
# clear message and a non-zero exit, and leaves no file behind, a failing makensis included; good
# input gives the same installer, byte for byte, when made twice.
#   check-installer-maker.sh <make-installer.sh>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <make-installer.sh>" >&2; exit 2; }
maker=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A root as scripts/package stages it, with stand-ins for the modules.
root=$scratch/root
mkdir -p "$root/VST3/Quorlix Dravlin.vst3/Contents/x86_64-win" "$root/VST3/Quorlix Dravlin.vst3/Contents/Resources" \
    "$root/VST2 32-bit"
echo module >"$root/VST3/Quorlix Dravlin.vst3/Contents/x86_64-win/Quorlix Dravlin.vst3"
echo '{}' >"$root/VST3/Quorlix Dravlin.vst3/Contents/Resources/moduleinfo.json"
echo module >"$root/VST2 32-bit/Quorlix Dravlin 32bit.dll"
echo licence >"$root/LICENSE.txt"
echo notices >"$root/THIRD-PARTY-NOTICES.txt"
echo "licence texts" >"$root/THIRD-PARTY-LICENCES.txt"
find "$root" -exec touch -h -d @1700000000 {} +
no_licence=$scratch/no-licence
cp -a "$root" "$no_licence"
rm "$no_licence/LICENSE.txt"
bad_name=$scratch/bad-name
cp -a "$root" "$bad_name"
echo x >"$bad_name/VST3/Quorlix Dravlin.vst3/Contents/Resources/\$PLUGINSDIR.txt"

# A makensis that writes part of its output and fails, as one that runs out of disk would.
mkdir -p "$scratch/failing-bin"
cat >"$scratch/failing-bin/makensis" <<'SCRIPT'
#!/usr/bin/env bash
for argument in "$@"; do
    case "$argument" in -DOUTFILE=*) echo partial >"${argument#-DOUTFILE=}" ;; esac
done
echo "Error: disk full" >&2
exit 1
SCRIPT
chmod +x "$scratch/failing-bin/makensis"

out=$scratch/out
# NAME | PATH prefix (empty: as is) | expected message fragment | arguments (tab-separated)
cases=(
    "no arguments||usage: make-installer.sh|"
    "no staged root||no staged root|$scratch/none	1.0.0	$out/setup.exe"
    "no licence in the root||no LICENSE.txt in|$no_licence	1.0.0	$out/setup.exe"
    "a name NSIS cannot take||names the installer cannot take|$bad_name	1.0.0	$out/setup.exe"
    "a version without a leading digit||must start with a digit|$root	v1.0	$out/setup.exe"
    "a version part beyond 65535||too large|$root	1.70000	$out/setup.exe"
    "an output that is no .exe||must end in .exe|$root	1.0.0	$out/setup.zip"
    "no folder for the output||no folder|$root	1.0.0	$scratch/none/setup.exe"
    "makensis fails|$scratch/failing-bin|makensis failed|$root	1.0.0	$out/setup.exe"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name path expected arguments <<<"$case"
    IFS=$'\t' read -r -a argv <<<"$arguments"
    rm -rf "$out"
    mkdir -p "$out"
    status=0
    PATH=${path:+$path:}$PATH DRAVLIN_PACKAGE_CACHE= "$maker" "${argv[@]}" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    message=$(tail -n 1 "$scratch/stderr")
    left=$(find "$out" -mindepth 1)
    if [ "$status" -eq 0 ]; then
        echo "FAIL: $name: exit status 0"
    elif [[ "$message" != "make-installer: "*"$expected"* ]]; then
        echo "FAIL: $name: the last message is '$message', expected 'make-installer: ...$expected...'"
    elif [ -n "$left" ]; then
        echo "FAIL: $name: left behind: $left"
    elif [ "$path" = "" ] && [ "$(wc -l <"$scratch/stderr")" -ne 1 ]; then
        echo "FAIL: $name: more than one message: $(tr '\n' ' ' <"$scratch/stderr")"
    else
        echo "ok: $name: $message"
        continue
    fi
    failures=$((failures + 1))
done

# Good input, twice, from two copies of the root, each made by makensis (no cache): the same bytes,
# and nothing else in the folder.
rm -rf "$out"
mkdir -p "$out"
cp -a "$root" "$scratch/copy"
if DRAVLIN_PACKAGE_CACHE= "$maker" "$root" 1.2.3 "$out/a.exe" \
    && DRAVLIN_PACKAGE_CACHE= "$maker" "$scratch/copy" 1.2.3 "$out/b.exe"; then
    if ! cmp -s "$out/a.exe" "$out/b.exe"; then
        echo "FAIL: the same root made twice gives different installers"
        failures=$((failures + 1))
    elif [ "$(find "$out" -mindepth 1 | wc -l)" -ne 2 ]; then
        echo "FAIL: more than the installers in the output folder: $(find "$out" -mindepth 1 | tr '\n' ' ')"
        failures=$((failures + 1))
    else
        echo "ok: the same root made twice gives the same $(stat -c %s "$out/a.exe") bytes"
    fi
else
    echo "FAIL: the maker fails on a good root"
    failures=$((failures + 1))
fi

# With a cache: the same input is taken from it, with the same bytes; a staged file changed by one
# byte, with its time kept, is not.
export DRAVLIN_PACKAGE_CACHE=$scratch/cache
license=$scratch/copy/LICENSE.txt
if "$maker" "$root" 1.2.3 "$out/c.exe" && "$maker" "$root" 1.2.3 "$out/d.exe" \
    && [ "$(find "$DRAVLIN_PACKAGE_CACHE" -name '*.exe' | wc -l)" -eq 1 ] && cmp -s "$out/a.exe" "$out/d.exe"; then
    echo "ok: an installer of the same input is taken from the cache, with the same bytes"
else
    echo "FAIL: an installer of the same input is not taken from the cache, or differs"
    failures=$((failures + 1))
fi
touch -r "$license" "$scratch/time"
printf 'x' >>"$license"
touch -r "$scratch/time" "$license"
if "$maker" "$scratch/copy" 1.2.3 "$out/e.exe" && ! cmp -s "$out/a.exe" "$out/e.exe"; then
    echo "ok: a changed staged file makes another installer"
else
    echo "FAIL: a changed staged file gives the cached installer"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
