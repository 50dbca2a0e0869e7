#!/usr/bin/env bash
# Makes the emulated machine that runs the 32-bit module's checks where this machine's kernel runs
# no 32-bit code: Debian 12's own kernel (linux-image-amd64, which runs i386 programs), taken from
# its package with `apt-get download` and unpacked here, never installed, and an initramfs of
# busybox-static with the modules that mount this machine's root over virtio-9p under a tmpfs
# overlay and a virtio disk (init beside this script). Kept while the kernel package and these files stay the same.
#   make-machine.sh <folder>     writes <folder>/vmlinuz and <folder>/initrd.gz
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "make-machine.sh: expected the folder to make the machine in" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$1
fail() {
    echo "make-machine.sh: $*" >&2
    exit 1
}

# The modules the initramfs loads; what they need comes along, in the order to load it. The Wine
# prefix lies on a disk of its own (ext4, whose checksums want crc32c).
wanted=(virtio_pci 9pnet_virtio 9p overlay virtio_blk crc32c_generic ext4)

applets=$(/bin/busybox --list 2>/dev/null || true)
grep -qx cpio <<<"$applets" \
    || fail "no static busybox at /bin/busybox (Debian's busybox-static; run scripts/setup)"
# The kernel package the metapackage names now, and its version.
package=$(apt-cache depends linux-image-amd64 2>/dev/null \
    | sed -n '/^ *Depends: linux-image-[0-9].*-amd64$/{s/^ *Depends: //p;q}' || true)
[ -n "$package" ] || fail "apt knows no linux-image-amd64 (run scripts/setup, which updates apt's lists)"
version=$(apt-cache policy "$package" | sed -n 's/^ *Candidate: //p')
want="machine 1 $package $version $(cat "$0" "$here/init" | sha256sum | cut -c1-16)"
stamp="$out/machine.stamp"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$out/vmlinuz" ] && [ -f "$out/initrd.gz" ]; then
    exit 0
fi

mkdir -p "$out"
rm -f "$stamp"
work=$(mktemp -d "$out/make.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt-get download as root leaves the file through _apt when it can, which a build folder in a
# private home does not allow; the download itself is the same.
(cd "$work" && apt-get download -q "$package=$version" >"$work/download.log" 2>&1) \
    || { tail -5 "$work/download.log" >&2; fail "could not download $package $version"; }
deb=$(ls "$work"/*.deb)

# Modules by name, from the package's listing; the kernel's release from their folder.
dpkg-deb --fsys-tarfile "$deb" | tar -t >"$work/files.txt"
release=$(sed -n '\|^\./lib/modules/[^/]*/kernel/|{s|^\./lib/modules/\([^/]*\)/.*|\1|p;q}' "$work/files.txt")
kernel="./boot/vmlinuz-$release"
grep -qxF "$kernel" "$work/files.txt" || fail "$package $version holds no $kernel"
module_path() { grep -m1 -E "/$1\.ko$" "$work/files.txt" || true; }

# Takes the modules in rounds: each round unpacks what the last one found they depend on.
declare -A seen=()
order=()
pending=("${wanted[@]}")
mkdir -p "$work/root"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/root" "$kernel"
while [ ${#pending[@]} -gt 0 ]; do
    paths=()
    for m in "${pending[@]}"; do
        p=$(module_path "$m")
        [ -n "$p" ] || fail "$package $version holds no module $m"
        paths+=("$p")
    done
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/root" "${paths[@]}"
    next=()
    for i in "${!pending[@]}"; do
        seen[${pending[$i]}]=${paths[$i]}
        deps=$(tr '\0' '\n' <"$work/root/${paths[$i]}" | sed -n 's/^depends=//p' | tr ',' ' ')
        for d in $deps; do
            [ -n "${seen[$d]:-}" ] || next+=("$d")
        done
    done
    mapfile -t pending < <(printf '%s\n' "${next[@]}" | sort -u | sed '/^$/d')
done

# Load order: each module after the ones it depends on.
declare -A placed=()
place() {
    local m=$1 d
    [ -z "${placed[$m]:-}" ] || return 0
    placed[$m]=1
    for d in $(tr '\0' '\n' <"$work/root/${seen[$m]}" | sed -n 's/^depends=//p' | tr ',' ' '); do
        place "$d"
    done
    order+=("$m")
}
for m in "${wanted[@]}"; do place "$m"; done

initramfs="$work/initramfs"
mkdir -p "$initramfs"/{bin,dev,proc,sys,mod,lower,rw,newroot}
cp /bin/busybox "$initramfs/bin/busybox"
cp "$here/init" "$initramfs/init"
chmod 755 "$initramfs/init"
for m in "${order[@]}"; do
    cp "$work/root/${seen[$m]}" "$initramfs/mod/$m.ko"
done
printf '%s\n' "${order[@]}" >"$initramfs/mod/order"
(cd "$initramfs" && find . | /bin/busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$work/initrd.gz"
mv "$work/initrd.gz" "$out/initrd.gz"
mv "$work/root/$kernel" "$out/vmlinuz"
echo "$want" >"$stamp"
echo "make-machine.sh: $package $version, modules ${order[*]}"
