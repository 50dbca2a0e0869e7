#!/usr/bin/env bash
# Makes the Debian package of the Linux files scripts/package stages, for Debian 12 and its
# derivatives (`apt install ./quorlix-dravlin_<version>_amd64.deb`). It installs
#   /usr/lib/vst3/Quorlix Dravlin.vst3     the plug-ins, where Debian's own plug-in packages
#   /usr/lib/vst/libQuorlix Dravlin.so     put theirs and hosts look
#   /usr/lib/lv2/Quorlix Dravlin.lv2
#   /usr/bin/quorlix-dravlin               the standalone program (a command has no spaces)
#   /usr/bin/dravlin-render
#   /usr/share/applications/quorlix-dravlin.desktop and the icon it names, a man page for each
#   program, and in /usr/share/doc/quorlix-dravlin/ the copyright file (LICENSE.txt's text is
#   its AGPL-3 paragraph), the changelog and THIRD-PARTY-NOTICES.txt.
# A binary package assembled here rather than built from a source package, as debhelper would
# leave it: ELF files stripped as dh_strip does, modes as dh_fixperms sets them, the man pages and
# the changelog gzip -9n (THIRD-PARTY-NOTICES.txt stays the short text the archives carry),
# md5sums, and Depends from dpkg-shlibdeps on the files themselves plus the X libraries JUCE
# opens at run time (packaging/linux/opened-libraries.txt). The same staged files and
# SOURCE_DATE_EPOCH give the same bytes. The package is written under a hidden name beside the
# output and renamed when complete: no partial file.
#   make-deb.sh <staged root> <version> <output .deb>
#   SOURCE_DATE_EPOCH   every entry's time and the man pages' date (default: the last commit's)
#   DEB_COMPRESSION     dpkg-deb's compressor for the members (default xz); "none" makes the same
#                       package uncompressed, which its reproducibility check compares at no cost
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
package=quorlix-dravlin

fail() {
    echo "make-deb: $*" >&2
    exit 1
}

[ $# -eq 3 ] || fail "usage: make-deb.sh <staged root> <version> <output .deb>"
staged=$1 version=$2 output=$3

# What the staged root must hold: its path, then where it goes in the package.
files=(
    "vst3/Quorlix Dravlin.vst3" "usr/lib/vst3/Quorlix Dravlin.vst3"
    "vst/libQuorlix Dravlin.so" "usr/lib/vst/libQuorlix Dravlin.so"
    "lv2/Quorlix Dravlin.lv2" "usr/lib/lv2/Quorlix Dravlin.lv2"
    "bin/Quorlix Dravlin" "usr/bin/$package"
    "bin/dravlin-render" "usr/bin/dravlin-render"
    "THIRD-PARTY-NOTICES.txt" "usr/share/doc/$package/THIRD-PARTY-NOTICES.txt"
)
[ -d "$staged" ] || fail "no staged folder $staged"
for ((i = 0; i < ${#files[@]}; i += 2)); do
    [ -e "$staged/${files[i]}" ] || fail "$staged has no ${files[i]}"
done
[ -f "$staged/LICENSE.txt" ] || fail "$staged has no LICENSE.txt"

# A native package's version: no Debian revision, so the changelog is changelog.gz.
[[ "$version" =~ ^[0-9][A-Za-z0-9.+~]*$ ]] \
    || fail "'$version' is not a Debian version (a digit first, then letters, digits, '.', '+' or '~')"
changelog_version=$(dpkg-parsechangelog -l "$here/changelog" -S Version) \
    || fail "cannot read $here/changelog"
[ "$changelog_version" = "$version" ] \
    || fail "$here/changelog begins with version $changelog_version, not $version: add an entry for $version"

out_dir=$(dirname "$output")
[ -d "$out_dir" ] || fail "no folder $out_dir for $output"
[ ! -d "$output" ] || fail "$output is a folder"

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] || fail "no SOURCE_DATE_EPOCH given, and no commit to take the time from"
[[ "$epoch" =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH must be a time in seconds, not '$epoch'"
export SOURCE_DATE_EPOCH=$epoch
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
partial=
trap 'rm -rf "$work"; [ -z "$partial" ] || rm -f "$partial"' EXIT
# dpkg-shlibdeps finds the package's files under debian/<package>, beside debian/control.
root="$work/debian/$package"
mkdir -p "$root"

# Puts the values named after @NAME@ in a template: VERSION, ARCH, DATE, DEPENDS, INSTALLED_SIZE
# (from the environment, taken literally), and drops its comment lines.
fill() {
    awk 'function put(s, from, to,   i, out) {
             out = ""
             while ((i = index(s, from)) > 0) { out = out substr(s, 1, i - 1) to; s = substr(s, i + length(from)) }
             return out s
         }
         /^#/ { next }
         { line = $0
           n = split("VERSION ARCH DATE DEPENDS INSTALLED_SIZE", names, " ")
           for (k = 1; k <= n; k++) line = put(line, "@" names[k] "@", ENVIRON["FILL_" names[k]])
           print line }' "$1"
}
FILL_DATE=$(date -u -d "@$epoch" +%Y-%m-%d)
export FILL_VERSION=$version FILL_ARCH=$arch FILL_DATE

for ((i = 0; i < ${#files[@]}; i += 2)); do
    mkdir -p "$root/$(dirname "${files[i + 1]}")"
    cp -R "$staged/${files[i]}" "$root/${files[i + 1]}"
done

docs="$root/usr/share/doc/$package"
install -D -m 0644 "$here/$package.desktop" "$root/usr/share/applications/$package.desktop"
install -D -m 0644 "$here/$package.svg" "$root/usr/share/icons/hicolor/scalable/apps/$package.svg"
mkdir -p "$root/usr/share/man/man1"
for page in "$package.1" dravlin-render.1; do
    fill "$here/$page" | gzip -9n >"$root/usr/share/man/man1/$page.gz"
done
gzip -9n <"$here/changelog" >"$docs/changelog.gz"
# The licence's text as the paragraph's continuation lines: each line indented by one space, an
# empty line as " .".
{
    fill "$here/copyright.in"
    echo
    echo "License: AGPL-3"
    sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$staged/LICENSE.txt"
} >"$docs/copyright"

# Stripped as dh_strip does (strip-binaries.sh).
stripped=$("$here/../strip-binaries.sh" "$root") || fail "cannot strip the files from $staged"
[ -n "$stripped" ] || fail "no program or plug-in in $staged"
mapfile -t elf_files <<<"$stripped"

# Modes as dh_fixperms sets them, whatever the staged files had: folders 0755, files 0644 (shared
# objects too), programs 0755.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/"*

# Depends: the packages holding the libraries the files load, with the versions their symbols
# need, as dh_shlibdeps finds them. dpkg-shlibdeps takes the folder holding DEBIAN/ as the root of
# the package the files belong to.
mkdir -p "$root/DEBIAN"
cat >"$work/debian/control" <<EOF
Source: $package

Package: $package
Architecture: any
EOF
shlibdeps_args=()
for file in "${elf_files[@]}"; do
    shlibdeps_args+=("-e${file#"$work"/}")
done
depends=$(cd "$work" && dpkg-shlibdeps -O "${shlibdeps_args[@]}") || fail "dpkg-shlibdeps failed"
depends=$(sed -n 's/^shlibs:Depends=//p' <<<"$depends")
[ -n "$depends" ] || fail "dpkg-shlibdeps found no libraries"
# And the packages of the libraries JUCE opens at run time rather than links (the window
# system's), which dpkg-shlibdeps cannot see: without them the package installs on a system
# without X and then opens no window.
opened=$("$here/../../scripts/debian-packages" --opened depends) \
    || fail "cannot find the packages of the libraries JUCE opens"
for owner in $opened; do
    depends+=", $owner"
done

# Installed-Size as dpkg-gencontrol counts it: each file's KiB rounded up, 1 for anything else.
installed_size=$(find "$root" -mindepth 1 -path "$root/DEBIAN" -prune -o \( -type f -printf 'f %s\n' \) -o -printf 'o\n' \
    | awk '{ total += ($1 == "f" ? int(($2 + 1023) / 1024) : 1) } END { print total }')

FILL_DEPENDS=$depends FILL_INSTALLED_SIZE=$installed_size fill "$here/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
chmod 0755 "$root/DEBIAN"

# One time on every entry; dpkg-deb sorts the entries, sets root as owner and takes the archive's
# own time from SOURCE_DATE_EPOCH. (Its xz gives the same bytes with any number of threads.)
find "$root" -exec touch -h -d "@$epoch" {} +
partial=$(mktemp "$out_dir/.$(basename "$output").XXXXXX")
# dpkg-deb spends most of its time compressing: a package of the same tree is taken from the cache
# (reuse-output.sh), keyed by dpkg's version and every entry with its type, mode, time and bytes.
# shellcheck source=../reuse-output.sh
source "$here/../reuse-output.sh"
compression=${DEB_COMPRESSION:-xz}
key=$( (dpkg-query -W -f='${Version}' dpkg; echo "$compression"; tree_fingerprint "$root") | output_key).deb
if ! reuse_output "$key" "$partial"; then
    dpkg-deb --root-owner-group "-Z$compression" --build "$root" "$partial" >/dev/null \
        || fail "dpkg-deb could not build the package"
    keep_output "$key" "$partial"
fi
chmod 0644 "$partial"
mv -f "$partial" "$output"
partial=
