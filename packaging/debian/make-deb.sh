#!/usr/bin/env bash
# Makes the Debian packages of the Linux files scripts/package stages, for Debian 12 on amd64
# (`apt install ./quorlix-dravlin_<version>-<revision>_amd64.deb`), with debhelper: this folder
# is the package's debian/ folder, and dpkg-buildpackage -b runs on a tree holding it and the
# staged files. The files arrive compiled with dpkg-buildflags' flags and debug information
# (scripts/build), and are packaged as they are (debian/rules compiles nothing):
#   quorlix-dravlin_<version>-<revision>_<arch>.deb          the plug-ins, programs, man pages,
#                                                            desktop entry, icon and copyright
#   quorlix-dravlin-dbgsym_<version>-<revision>_<arch>.deb   their debug information, which
#                                                            dh_strip moved out of them
# The revision is the changelog's. Depends come from dh_shlibdeps and the libraries JUCE opens at
# run time (packaging/linux/opened-libraries.txt). The copyright file is copyright.in with the
# staged LICENSE.txt as its AGPL-3 text; the man pages get the version and date. The same staged
# files and SOURCE_DATE_EPOCH give the same bytes. Each package is written under a hidden name and
# renamed when complete: no partial file. Prints the names of the packages made, one a line.
#   make-deb.sh <staged root> <version> <output folder>
#   SOURCE_DATE_EPOCH   every entry's time and the man pages' date (default: the last commit's)
#   DEB_COMPRESSION     dpkg-deb's compressor for the members (default xz); "none" makes the same
#                       packages uncompressed, which their reproducibility check compares at no cost
#   DEB_DBGSYM=no       the package alone, the same, without its -dbgsym package (which takes
#                       most of the time)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
package=quorlix-dravlin

fail() {
    echo "make-deb: $*" >&2
    exit 1
}

[ $# -eq 3 ] || fail "usage: make-deb.sh <staged root> <version> <output folder>"
staged=$1 version=$2 out_dir=$3

# What the staged root must hold.
[ -d "$staged" ] || fail "no staged folder $staged"
for file in "vst3/Quorlix Dravlin.vst3" "vst/libQuorlix Dravlin.so" "lv2/Quorlix Dravlin.lv2" \
    "bin/Quorlix Dravlin" bin/dravlin-render LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [ -e "$staged/$file" ] || fail "$staged has no $file"
done
staged=$(cd "$staged" && pwd)

# The upstream version, which the changelog's first entry carries with its Debian revision.
[[ "$version" =~ ^[0-9][A-Za-z0-9.+~]*$ ]] \
    || fail "'$version' is not an upstream version (a digit first, then letters, digits, '.', '+' or '~')"
deb_version=$(dpkg-parsechangelog -l "$here/changelog" -S Version) \
    || fail "cannot read $here/changelog"
[ "${deb_version%-*}" = "$version" ] && [ "$deb_version" != "$version" ] \
    || fail "$here/changelog begins with version $deb_version, not $version with a Debian revision: add an entry for $version-1"

[ -e "$out_dir" ] || fail "no folder $out_dir"
[ -d "$out_dir" ] || fail "$out_dir is not a folder"

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] || fail "no SOURCE_DATE_EPOCH given, and no commit to take the time from"
[[ "$epoch" =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH must be a time in seconds, not '$epoch'"
compression=${DEB_COMPRESSION:-xz}
build_options=
case ${DEB_DBGSYM:-yes} in
    yes) ;;
    no) build_options=noautodbgsym ;;
    *) fail "DEB_DBGSYM must be yes or no, not '$DEB_DBGSYM'" ;;
esac
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
partials=()
trap 'rm -rf "$work"; [ ${#partials[@]} -eq 0 ] || rm -f "${partials[@]}"' EXIT

# The tree dpkg-buildpackage runs in: debian/ and the staged files.
tree="$work/$package-$version"
mkdir -p "$tree/debian/source"
ln -s "$staged" "$tree/staged"
for file in changelog control rules source/format quorlix-dravlin.docs quorlix-dravlin.manpages \
    quorlix-dravlin.lintian-overrides quorlix-dravlin.desktop quorlix-dravlin.svg; do
    cp -p "$here/$file" "$tree/debian/$file"
done
date=$(date -u -d "@$epoch" +%Y-%m-%d)
for page in "$package.1" dravlin-render.1; do
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" "$here/$page" >"$tree/debian/$page"
done
# The licence's text as the paragraph's continuation lines: each line indented by one space, an
# empty line as " .".
{
    grep -v '^#' "$here/copyright.in" | sed "s/@VERSION@/$version/g"
    echo
    echo "License: AGPL-3"
    sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$staged/LICENSE.txt"
} >"$tree/debian/copyright"

# The tree's times are not its content: one time on all, so that the same content makes the same
# key below.
find "$tree/debian" -exec touch -h -d "@$epoch" {} +

# And the packages of the libraries JUCE opens at run time (the window system's), which
# dh_shlibdeps cannot see: without them the package installs on a system without X and then
# opens no window.
opened=$("$here/../../scripts/debian-packages" --opened depends) \
    || fail "cannot find the packages of the libraries JUCE opens"
opened=$(tr -s ' \n' ' ' <<<"$opened" | sed -e 's/^ //' -e 's/ $//' -e 's/ /, /g')

# The tools, the tree and the settings make the packages: the same of each is taken from the cache
# of packages made before (reuse-output.sh), as debhelper spends most of its time compressing.
# shellcheck source=../reuse-output.sh
source "$here/../reuse-output.sh"
key=$( (dpkg-query -W -f='${Package} ${Version}\n' dpkg dpkg-dev debhelper dwz binutils
    echo "$compression $build_options $epoch $opened"
    tree_fingerprint "$tree/debian"
    tree_fingerprint "$staged") | output_key).debs.tar
made="$work/made"
mkdir -p "$made"
if reuse_output "$key" "$work/made.tar" && tar -C "$made" -xf "$work/made.tar"; then
    :
else
    rm -rf "$made" && mkdir -p "$made"
    # dpkg-buildpackage writes the packages beside the tree; its own settings are fixed here so
    # that the caller's (DEB_BUILD_OPTIONS=nostrip, say) do not change them.
    status=0
    (cd "$tree" && env -u DEB_BUILD_PROFILES -u DH_VERBOSE DEB_BUILD_OPTIONS="$build_options" \
        SOURCE_DATE_EPOCH="$epoch" DEB_COMPRESSION="$compression" DRAVLIN_OPENED_DEPENDS="$opened" \
        dpkg-buildpackage -b --no-sign) >"$work/log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        fail "dpkg-buildpackage could not make the packages; its last lines:
$(grep -v '^ *$' "$work/log" | tail -n 8 | sed 's/^/    /')"
    fi
    for deb in "$work"/*.deb; do
        mv "$deb" "$made/"
    done
    (cd "$made" && tar -cf "$work/made.tar" -- *.deb)
    keep_output "$key" "$work/made.tar"
fi

names=()
for deb in "$made"/*.deb; do
    name=$(basename "$deb")
    [[ "$name" == "${package}_${deb_version}_$arch.deb" || "$name" == "$package-dbgsym_${deb_version}_$arch.deb" ]] \
        || fail "dpkg-buildpackage made $name, which is not one of the packages expected"
    names+=("$name")
done
[ ${#names[@]} -gt 0 ] || fail "dpkg-buildpackage made no package"

# Into place, each under a hidden name first.
for name in "${names[@]}"; do
    partial=$(mktemp "$out_dir/.$name.XXXXXX")
    partials+=("$partial")
    cp "$made/$name" "$partial"
    chmod 0644 "$partial"
done
for ((i = 0; i < ${#names[@]}; i++)); do
    mv -f "${partials[i]}" "$out_dir/${names[i]}"
done
partials=()
printf '%s\n' "${names[@]}"
