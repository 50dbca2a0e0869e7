#!/usr/bin/env bash
# Runs the 32-bit Windows checks that this machine's kernel cannot run, all in one boot of the
# emulated machine that make-machine.sh made: CTest runs this once, as the setup of the checks'
# own tests, which then print each check's output and exit with its status (machine-result.sh).
#   run-in-machine.sh <machine folder> <checks file>
# The checks file has one check a line, "NAME SECONDS PROGRAM ARGUMENTS...", separated by tabs;
# files named there by absolute paths are handed to the machine, a folder named so receives what
# the program writes into it. The 32-bit Wine prefix is made in the machine on the first run, on a disk image
# kept as <machine folder>/wine-prefix.img for the next ones. Times of each step go to the output.
#   DRAVLIN_MACHINE_SECONDS   how long the machine may run at most (default 3000)
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "run-in-machine.sh: expected the machine folder and the checks file" >&2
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
[ -f "$checks" ] || fail "no checks file at $checks"
PATH=$PATH:/usr/sbin:/sbin
missing=()
command -v mkfs.ext4 >/dev/null || missing+=(e2fsprogs)
command -v qemu-system-x86_64 >/dev/null || missing+=(qemu-system-x86)
[ -x /bin/busybox ] || missing+=(busybox-static)
command -v Xvfb >/dev/null || missing+=(xvfb)
[ -x /usr/lib/wine/wine ] || missing+=(wine32:i386)
[ ${#missing[@]} -eq 0 ] || fail "missing packages for the emulated machine: ${missing[*]} (run scripts/setup)"
for f in vmlinuz initrd.gz; do
    [ -f "$machine/$f" ] || fail "no $machine/$f: the build makes it (make-machine.sh)"
done

rm -rf "$job"
mkdir -p "$job/in"
# The prefix, on a disk image of its own, is kept while Wine stays the same version; a new one is
# made in the machine.
wine_version=$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null || echo unknown)
prefix_disk="$machine/wine-prefix.img"
if [ -f "$prefix_disk" ] && [ "$(cat "$machine/wine-prefix.version" 2>/dev/null)" = "$wine_version" ]; then
    disk=("$prefix_disk" discard)
else
    rm -f "$prefix_disk" "$prefix_disk.new" "$machine/wine-prefix.version"
    truncate -s 2G "$prefix_disk.new"
    mkfs.ext4 -q -F -m 0 "$prefix_disk.new" || fail "could not make a disk image for the Wine prefix"
    touch "$job/make-prefix"
    disk=("$prefix_disk.new" keep)
fi

# Each file goes in once, in a folder of its own (two modules may share a name).
declare -A handed=()
output_folders=()
count=0
tab=$'\t'
while IFS="$tab" read -r -a words; do
    [ ${#words[@]} -ge 3 ] || continue
    line="${words[0]}$tab${words[1]}"
    for word in "${words[@]:2}"; do
        if [ "${word:0:1}" != / ]; then
            :
        elif [ -d "$word" ]; then
            output_folders+=("$word")
            word=/tmp/pictures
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
done <"$checks"
[ -f "$job/checks" ] || fail "no checks in $checks"
echo "$here/guest-checks.sh" | sed 's/^/. /' >"$job/run"
echo "emulated machine: $count files handed over in $((SECONDS - started)) s"

booted=$SECONDS
"$here/boot-machine.sh" "$machine" "$job" "$limit" "${disk[@]}"
echo "emulated machine: ran for $((SECONDS - booted)) s; inside it:"
sed 's/^/emulated machine:   /' "$job/times" 2>/dev/null || true
if [ -f "$job/prefix-made" ]; then
    mv "$prefix_disk.new" "$prefix_disk"
    echo "$wine_version" >"$machine/wine-prefix.version"
    echo "emulated machine: the 32-bit Wine prefix is kept in $prefix_disk"
fi
for folder in "${output_folders[@]}"; do
    cp "$job/pictures/"* "$folder/" 2>/dev/null || true
done
status=$(cat "$job/run.status")
if [ "$status" != 0 ]; then
    tail -20 "$job/run.log" >&2
    fail "the checks' run in the emulated machine failed (status $status); see $job/run.log"
fi
