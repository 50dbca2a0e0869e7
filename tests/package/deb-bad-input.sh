#!/usr/bin/env bash
# make-deb.sh given bad input: each case gets one message on stderr, a non-zero exit, and leaves
# no file in the output folder (no package, no hidden partial one). The staged folder is a
# small stand-in of the real one, whose programs and plug-ins are copies of /bin/true; one case
# makes a package of it, to show that the cases fail for what they change alone.
#   deb-bad-input.sh <make-deb.sh>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <make-deb.sh>" >&2
    exit 2
fi
make_deb=$1
deb_version=$(dpkg-parsechangelog -l "$(dirname "$make_deb")/changelog" -S Version)
version=${deb_version%-*}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
good="$scratch/staged"
mkdir -p "$good/vst3/Quorlix Dravlin.vst3/Contents/x86_64-linux" "$good/vst" \
    "$good/lv2/Quorlix Dravlin.lv2" "$good/bin"
for file in "vst3/Quorlix Dravlin.vst3/Contents/x86_64-linux/Quorlix Dravlin.so" \
    "vst/libQuorlix Dravlin.so" "lv2/Quorlix Dravlin.lv2/libQuorlix Dravlin.so" \
    "bin/Quorlix Dravlin" bin/dravlin-render; do
    cp /bin/true "$good/$file"
done
echo "licence" >"$good/LICENSE.txt"
echo "notices" >"$good/THIRD-PARTY-NOTICES.txt"

# Each case: its name, then the staged folder, the version and the output folder (relative to
# the case's own folder, which holds an empty folder "out" and a file "file"), and what the one
# message must contain.
without() {
    local copy="$scratch/without-${1//[\/ ]/_}"
    cp -R "$good" "$copy"
    rm -rf "${copy:?}/$1"
    echo "$copy"
}
truncated="$scratch/truncated"
cp -R "$good" "$truncated"
head -c 100 /bin/true >"$truncated/bin/dravlin-render"

cases=(
    "no staged folder" "$scratch/nowhere" "$version" out "no staged folder"
    "no VST3 bundle" "$(without vst3)" "$version" out "has no vst3/Quorlix Dravlin.vst3"
    "no standalone program" "$(without "bin/Quorlix Dravlin")" "$version" out "has no bin/Quorlix Dravlin"
    "no licence" "$(without LICENSE.txt)" "$version" out "has no LICENSE.txt"
    "no notices" "$(without THIRD-PARTY-NOTICES.txt)" "$version" out "has no THIRD-PARTY-NOTICES.txt"
    "a version with a revision" "$good" "$deb_version" out "is not an upstream version"
    "a version with a space" "$good" "1.0 beta" out "is not an upstream version"
    "a version without a changelog entry" "$good" "$version.99" out "add an entry for $version.99-1"
    "no output folder" "$good" "$version" missing "no folder"
    "the output is a file" "$good" "$version" file "is not a folder"
    "a damaged program" "$truncated" "$version" out "could not make the packages"
)

failures=0
for ((i = 0; i < ${#cases[@]}; i += 5)); do
    name=${cases[i]} staged=${cases[i + 1]} case_version=${cases[i + 2]} output=${cases[i + 3]} message=${cases[i + 4]}
    case_dir="$scratch/case-$i"
    mkdir -p "$case_dir/out"
    touch "$case_dir/file"
    status=0
    stderr=$(DRAVLIN_PACKAGE_CACHE= "$make_deb" "$staged" "$case_version" "$case_dir/$output" 2>&1 >/dev/null) || status=$?
    left=$(cd "$case_dir" && find . -mindepth 1 ! -path ./out ! -path ./file)
    problems=()
    [ "$status" -ne 0 ] || problems+=("exit status 0")
    [ "$(grep -c 'make-deb: ' <<<"$stderr")" -eq 1 ] || problems+=("not one make-deb message")
    [ -z "$message" ] || [[ "$stderr" == *"$message"* ]] || problems+=("no \"$message\" in the message")
    [ -z "$left" ] || problems+=("left $left")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: $name: $(grep 'make-deb: ' <<<"$stderr")"
    else
        echo "FAIL: $name: ${problems[*]}; stderr:"
        sed 's/^/    /' <<<"$stderr"
        failures=$((failures + 1))
    fi
done

# The stand-in itself makes a package (its programs have no debug information: no -dbgsym).
mkdir "$scratch/good"
if made=$(DRAVLIN_PACKAGE_CACHE= "$make_deb" "$good" "$version" "$scratch/good") \
    && [ "$made" = "quorlix-dravlin_${deb_version}_$(dpkg --print-architecture).deb" ] \
    && dpkg-deb -I "$scratch/good/$made" >/dev/null; then
    echo "ok: the stand-in of the staged folder makes $made"
else
    echo "FAIL: the stand-in of the staged folder makes no package (${made:-nothing})"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
