#!/usr/bin/env bash
# Writes THIRD-PARTY-LICENCES.txt: the full notices and licence texts of everything the binaries
# of one archive are built with or link, as Debian carries them, so that they travel with the
# binaries wherever the archive goes.
#   write-licences.sh <output> <JUCE tree> windows <Windows libraries' prefix>...
#       JUCE (with what it carries: the VST3 SDK, HarfBuzz, SheenBidi...), fst, and what the
#       modules have built in: FFTW, libpng and libjpeg-turbo from the copyright files of the
#       Debian sources compiled (each prefix's licences/, which scripts/build-windows keeps), zlib,
#       the MinGW-w64 run-time and GCC's run-time libraries
#   write-licences.sh <output> <JUCE tree> linux <Debian package>...
#       JUCE and fst, and the system's packages the plug-ins and programs load libraries from
#       (scripts/debian-packages lists them)
# Each text is Debian's copyright file of the component; the licences those files name by their
# place in /usr/share/common-licenses follow in full at the end. The output is written beside its
# place and renamed when complete.
set -euo pipefail

fail() {
    echo "write-licences: $*" >&2
    exit 1
}
[ $# -ge 3 ] || fail "usage: write-licences.sh <output> <JUCE tree> windows <prefix>... | linux <Debian package>..."
output=$1 juce=$2 kind=$3
shift 3

# The sections: a title, then the file that holds its text.
sections=()
add() {
    [ -f "$2" ] || fail "no $2 for $1"
    sections+=("$1" "$2")
}
add "JUCE, and what it carries (Debian's source package juce)" "$juce/debian/copyright"
add "fst: the VST2-compatible headers of the VST2 wrapper (Debian's fst-dev)" /usr/share/doc/fst-dev/copyright

case "$kind" in
    windows)
        [ $# -ge 1 ] || fail "no Windows libraries' prefix"
        for source in fftw3 libpng1.6 libjpeg-turbo; do
            # The same source in each prefix: once, unless they differ.
            previous=
            for prefix in "$@"; do
                file="$prefix/licences/$source.copyright"
                [ -f "$file" ] || fail "no $file: build the Windows libraries again (scripts/build-windows)"
                [ -n "$previous" ] && cmp -s "$previous" "$file" && continue
                add "$source, built into the modules (Debian's source package $source)" "$file"
                previous=$file
            done
        done
        add "zlib, built into the modules (Debian's libz-mingw-w64-dev)" /usr/share/doc/libz-mingw-w64-dev/copyright
        add "The MinGW-w64 run-time and winpthreads, built into the modules (Debian's mingw-w64)" \
            /usr/share/doc/mingw-w64-common/copyright
        add "GCC's run-time libraries (libstdc++, libgcc), built into the modules (Debian's gcc-mingw-w64)" \
            /usr/share/doc/gcc-mingw-w64-base/copyright
        ;;
    linux)
        [ $# -ge 1 ] || fail "no Debian packages"
        for package in "$@"; do
            add "$package: a library of the system the plug-ins and programs load (Debian's $package)" \
                "/usr/share/doc/$package/copyright"
        done
        ;;
    *) fail "the kind of archive is windows or linux, not '$kind'" ;;
esac

# The texts the copyright files name in /usr/share/common-licenses, each once.
licences=$(for ((i = 1; i < ${#sections[@]}; i += 2)); do
    grep -o '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' "${sections[i]}" || true
done | LC_ALL=C sort -u)
declare -A seen=()
for licence in $licences; do
    [ -f "$licence" ] || continue
    real=$(readlink -f "$licence")
    [ -z "${seen[$real]:-}" ] || continue
    seen[$real]=1
    add "The licence $(basename "$real") (/usr/share/common-licenses/$(basename "$real"))" "$real"
done

partial=$(mktemp "$(dirname "$output")/.$(basename "$output").XXXXXX")
trap 'rm -f "$partial"' EXIT
{
    echo "Third-party licences"
    echo "===================="
    echo
    echo "The full notices and licence texts of the components these binaries are built with or"
    echo "link, as Debian's copyright files give them; THIRD-PARTY-NOTICES.txt says which is which."
    echo
    echo "Contents:"
    for ((i = 0; i < ${#sections[@]}; i += 2)); do
        echo "  $((i / 2 + 1)). ${sections[i]}"
    done
    for ((i = 0; i < ${#sections[@]}; i += 2)); do
        echo
        echo
        title="$((i / 2 + 1)). ${sections[i]}"
        echo "$title"
        echo "${title//?/=}"
        echo
        cat "${sections[i + 1]}"
    done
} >"$partial"
chmod 0644 "$partial"
mv -f "$partial" "$output"
trap - EXIT
