#!/usr/bin/env bash
# Runs the Windows checks that need the emulated machine that make-machine.sh made, all in one boot:
# the 32-bit module's and the installer's where this machine's kernel runs no 32-bit code, the
# installer's in a 32-bit Windows, and those that show both modules on a processor without AVX.
# CTest runs this once, as the setup of the checks' own tests, which then print each check's output
# and exit with its status (machine-result.sh).
#   run-in-machine.sh <machine folder> <checks file>
# The checks file has one check a line, "NAME SECONDS BITS PROGRAM ARGUMENTS...", separated by
# tabs; BITS (32 or 64) picks Wine's loader, and with a + the check runs beside the next one; sh
# (sh+) runs a bash script of ours there (guest-checks.sh).
# Files named there by absolute paths are handed to the machine, a folder named so receives what
# the program writes into it. The Wine prefixes (a 64-bit one, for programs of either width, and a
# 32-bit Windows) are made in the machine on the first run, on a disk image kept in the user's
# cache folder for the next runs and other clones (in the machine folder where that cannot be
# written). Times of each step and the machine's processor go to the output.
#   run-in-machine.sh <machine folder> --prefixes
# only makes the prefixes, where the cache holds none, and runs no check: the tests start it at
# once, while the package that some checks need is made.
#   DRAVLIN_MACHINE_SECONDS   how long the machine may run at most (default 3000)
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "run-in-machine.sh: expected the machine folder and the checks file (or --prefixes)" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
machine=$(cd "$1" && pwd)
checks=$2
limit=${DRAVLIN_MACHINE_SECONDS:-3000}
job="$machine/job"
started=$SECONDS

fail() {
    echo "run-in-machine.sh: $*" >&2
    exit 1
}
[ "$checks" = --prefixes ] || [ -f "$checks" ] || fail "no checks file at $checks"
PATH=$PATH:/usr/sbin:/sbin
missing=()
command -v mkfs.ext4 >/dev/null || missing+=(e2fsprogs)
command -v qemu-system-x86_64 >/dev/null || missing+=(qemu-system-x86)
[ -x /bin/busybox ] || missing+=(busybox-static)
command -v Xvfb >/dev/null || missing+=(xvfb)
[ -x /usr/lib/wine/wine ] || missing+=(wine32:i386)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
[ ${#missing[@]} -eq 0 ] || fail "missing packages for the emulated machine: ${missing[*]} (run scripts/setup)"
for f in vmlinuz initrd.gz; do
    [ -f "$machine/$f" ] || fail "no $machine/$f: the build makes it (make-machine.sh)"
done

# The prefixes, on a disk image of their own, are kept while Wine and the way they are made stay
# the same; new ones are made in the machine. The checks' writes never reach the disk, so clones
# share it.
wine_versions=$(dpkg-query -W -f='${Package} ${Version} ' wine32:i386 wine64 2>/dev/null || echo unknown)
prefix_key=$( (echo "$wine_versions"; sed -n '/^ *# prefix:/,/^ *# prefix end/p' "$here/guest-checks.sh") | sha256sum | cut -c1-16)
prefix_folder="${XDG_CACHE_HOME:-$HOME/.cache}/quorlix-dravlin/emulated-machine"
if ! mkdir -p "$prefix_folder" 2>/dev/null || [ ! -w "$prefix_folder" ]; then
    prefix_folder=$machine
fi
prefix_disk="$prefix_folder/wine-prefix-$prefix_key.img"
if [ "$checks" = --prefixes ] && [ -f "$prefix_disk" ]; then
    echo "emulated machine: the Wine prefixes are kept in $prefix_disk already"
    exit 0
fi

rm -rf "$job"
mkdir -p "$job/in" "$job/out"
# The script the machine runs, from the job folder: the machine mounts a /tmp of its own over the
# host's, where a clone may lie.
cp "$here/guest-checks.sh" "$job/guest-checks.sh"
echo ". /job/guest-checks.sh" >"$job/run"

if [ -f "$prefix_disk" ]; then
    disk=("$prefix_disk" discard)
else
    new_disk=$(mktemp "$prefix_disk.new.XXXXXX")
    trap 'rm -f "$new_disk"' EXIT
    truncate -s 4G "$new_disk"
    mkfs.ext4 -q -F -m 0 "$new_disk" || fail "could not make a disk image for the Wine prefix"
    touch "$job/make-prefix"
    disk=("$new_disk" keep)
fi

# Each file goes in once, in a folder of its own (two modules may share a name); each output
# folder becomes one of the machine's.
declare -A handed=() outputs=()
output_folders=()
count=0
tab=$'\t'
while IFS="$tab" read -r -a words; do
    [ ${#words[@]} -ge 4 ] || continue
    case "${words[2]}" in
        32 | 64 | sh | 32+ | 64+ | sh+) ;;
        *) fail "${words[0]}: the width of its program is ${words[2]}, not 32 or 64 (with + to run beside the next) or sh" ;;
    esac
    line="${words[0]}$tab${words[1]}$tab${words[2]}"
    for word in "${words[@]:3}"; do
        if [ "${word:0:1}" != / ]; then
            :
        elif [ -d "$word" ]; then
            if [ -z "${outputs[$word]:-}" ]; then
                output_folders+=("$word")
                outputs[$word]=/tmp/out/${#output_folders[@]}
            fi
            word=${outputs[$word]}
        elif [ -f "$word" ]; then
            if [ -z "${handed[$word]:-}" ]; then
                count=$((count + 1))
                mkdir -p "$job/in/$count"
                cp "$word" "$job/in/$count/"
                handed[$word]="/job/in/$count/$(basename "$word")"
            fi
            word=${handed[$word]}
        fi
        line+="$tab$word"
    done
    echo "$line" >>"$job/checks"
done < <([ "$checks" = --prefixes ] || cat "$checks")
[ -f "$job/checks" ] || [ "$checks" = --prefixes ] || fail "no checks in $checks"
touch "$job/checks"
echo "emulated machine: $count files handed over in $((SECONDS - started)) s"

booted=$SECONDS
"$here/boot-machine.sh" "$machine" "$job" "$limit" "${disk[@]}"
echo "emulated machine: ran for $((SECONDS - booted)) s; inside it:"
sed 's/^/emulated machine:   /' "$job/times" 2>/dev/null || true
[ ! -f "$job/processor" ] || echo "emulated machine: $(cat "$job/processor")"
if [ -f "$job/prefix-made" ]; then
    mv -f "$new_disk" "$prefix_disk"
    echo "emulated machine: the Wine prefixes are kept in $prefix_disk"
    # Those of an earlier Wine or way of making them (some 2 GB each).
    find "$prefix_folder" -maxdepth 1 -name 'wine-prefix-*.img' ! -name "wine-prefix-$prefix_key.img*" -delete 2>/dev/null || true
fi
for i in "${!output_folders[@]}"; do
    cp "$job/out/$((i + 1))/"* "${output_folders[$i]}/" 2>/dev/null || true
done
status=$(cat "$job/run.status")
if [ "$status" != 0 ]; then
    tail -20 "$job/run.log" >&2
    fail "the checks' run in the emulated machine failed (status $status); see $job/run.log"
fi
