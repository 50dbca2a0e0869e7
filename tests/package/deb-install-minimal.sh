#!/usr/bin/env bash
# Installs the Debian package with apt into a fresh minimal Debian 12 system, as the user of a new
# machine would (`apt install ./quorlix-dravlin_<version>_amd64.deb`), and checks there that
# dravlin-render renders its demo (a picture and a report) and that the standalone program opens
# its window on an X server of this test's own: what the package pulls in is all they need.
# The system is debootstrap's minbase of Debian 12 (bookworm), made once and kept as a tarball in
# the user's cache folder, with the packages apt fetched for it since (the first run fetches them
# from Debian's archive; later runs need no network while they last). Needs root, for chroot and
# its mounts: run as another user, it says so and CTest counts it skipped (exit 77).
#   deb-install-minimal.sh <package .deb>
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 <package .deb>" >&2
    exit 2
fi
deb=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "not checked: installing into a minimal Debian 12 needs root (chroot and mounts)"
    exit 77
fi
for program in debootstrap Xvfb xwininfo; do
    command -v "$program" >/dev/null || { echo "FAIL: no $program (run scripts/setup)"; exit 1; }
done

cache="${XDG_CACHE_HOME:-$HOME/.cache}/quorlix-dravlin/minimal-debian"
mkdir -p "$cache/archives/partial"
suite=bookworm mirror=http://deb.debian.org/debian
key=$( (dpkg-query -W -f='${Version}' debootstrap; echo "$suite minbase $mirror") | sha256sum | cut -c1-16)
base="$cache/$suite-minbase-$key.tar"

scratch=$(mktemp -d /tmp/dravlin-minimal-XXXXXX)
root=$scratch/root
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
    # Never into what was mounted into the root, should an unmount have failed.
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
mount_into() {
    mount "$@"
    mounted+=("${!#}")
}

# The base system, made once: debootstrap's minbase with apt's lists of Debian 12.
if [ ! -f "$base" ]; then
    echo "making the minimal Debian 12 system (debootstrap, once; kept in $cache)"
    mkdir -p "$scratch/new"
    debootstrap --variant=minbase "$suite" "$scratch/new" "$mirror" >"$scratch/debootstrap.log" 2>&1 \
        || { tail -20 "$scratch/debootstrap.log"; echo "FAIL: debootstrap could not make the system"; exit 1; }
    cp /etc/resolv.conf "$scratch/new/etc/resolv.conf"
    chroot "$scratch/new" apt-get update -q >"$scratch/update.log" 2>&1 \
        || { tail -20 "$scratch/update.log"; echo "FAIL: apt-get update in the new system failed"; exit 1; }
    rm -f "$scratch/new/var/cache/apt/archives/"*.deb
    partial=$(mktemp "$base.XXXXXX")
    tar -C "$scratch/new" --numeric-owner -cf "$partial" .
    mv -f "$partial" "$base"
    rm -rf --one-file-system "$scratch/new"
fi

mkdir -p "$root"
tar -C "$root" --numeric-owner -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_into -t proc proc "$root/proc"
mount_into --bind "$cache/archives" "$root/var/cache/apt/archives"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

install_package() {
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "/tmp/$name" >"$scratch/install.log" 2>&1
}
# The kept lists may be older than what the package asks for: then once more with today's lists,
# as on a system just set up.
if install_package || { chroot "$root" apt-get update -q >"$scratch/update.log" 2>&1 && install_package; }; then
    echo "ok: apt installs $name into a minimal Debian 12, with $(grep -c '^Setting up' "$scratch/install.log") packages:"
    sed -n 's/^Setting up \([^ ]*\) .*$/\1/p' "$scratch/install.log" | tr '\n' ' ' | fold -s -w 96 | sed 's/^/    /'
    echo
else
    tail -20 "$scratch/install.log"
    echo "FAIL: apt could not install $name into a minimal Debian 12"
    exit 1
fi

if chroot "$root" sh -c 'cd /tmp && dravlin-render -o demo.png --report demo.json' >"$scratch/render.log" 2>&1 \
    && [ "$(head -c 8 "$root/tmp/demo.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
    && grep -q '"heldPeakDb"' "$root/tmp/demo.json"; then
    echo "ok: dravlin-render renders the demo there: a PNG picture of $(stat -c %s "$root/tmp/demo.png") bytes and its report"
else
    cat "$scratch/render.log"
    fail "dravlin-render does not render the demo in the minimal system"
fi

# An X server of this test's own, its socket seen from inside the system.
mkdir -p "$scratch/x11" "$root/tmp/.X11-unix"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
display=:$(cat "$scratch/display")
mount_into --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
chroot "$root" env DISPLAY="$display" HOME=/root timeout 60 quorlix-dravlin >"$scratch/standalone.log" 2>&1 &
standalone=$!
window=
for _ in $(seq 100); do
    window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -m 1 '"Quorlix Dravlin"' || true)
    [ -n "$window" ] && break
    kill -0 "$standalone" 2>/dev/null || break
    sleep 0.2
done
if [ -n "$window" ]; then
    echo "ok: the standalone program opens its window there: $(grep -o '[0-9]*x[0-9]*+[0-9]*+[0-9]*' <<<"$window" | head -n 1)"
else
    cat "$scratch/standalone.log"
    fail "the standalone program opens no window in the minimal system"
fi
kill "$standalone" 2>/dev/null || true
wait "$standalone" 2>/dev/null || true

[ "$failures" -eq 0 ]
