#!/usr/bin/env bash
# make-deb.sh given bad input: each case gets one message on stderr, a non-zero exit, and leaves
# no file in the output's folder (no package, no hidden partial one). The staged folder is a
# small stand-in of the real one, whose programs and plug-ins are copies of /bin/true; one case
# makes a package of it, to show that the cases fail for what they change alone.
#   deb-bad-input.sh <make-deb.sh>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <make-deb.sh>" >&2
    exit 2
fi
make_deb=$1
version=$(dpkg-parsechangelog -l "$(dirname "$make_deb")/changelog" -S Version)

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

# Each case: its name, then the staged folder, the version and the output (relative to its own
# output folder), and what the one message must contain.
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
    "no staged folder" "$scratch/nowhere" "$version" out.deb "no staged folder"
    "no VST3 bundle" "$(without vst3)" "$version" out.deb "has no vst3/Quorlix Dravlin.vst3"
    "no standalone program" "$(without "bin/Quorlix Dravlin")" "$version" out.deb "has no bin/Quorlix Dravlin"
    "no licence" "$(without LICENSE.txt)" "$version" out.deb "has no LICENSE.txt"
    "no notices" "$(without THIRD-PARTY-NOTICES.txt)" "$version" out.deb "has no THIRD-PARTY-NOTICES.txt"
    "a version with a revision" "$good" "$version-1" out.deb "is not a Debian version"
    "a version with a space" "$good" "1.0 beta" out.deb "is not a Debian version"
    "a version without a changelog entry" "$good" "$version.99" out.deb "add an entry for $version.99"
    "no output folder" "$good" "$version" missing/out.deb "no folder"
    "the output is a folder" "$good" "$version" folder "is a folder"
    "a damaged program" "$truncated" "$version" out.deb "cannot strip usr/bin/dravlin-render"
)

failures=0
for ((i = 0; i < ${#cases[@]}; i += 5)); do
    name=${cases[i]} staged=${cases[i + 1]} case_version=${cases[i + 2]} output=${cases[i + 3]} message=${cases[i + 4]}
    out_dir="$scratch/out-$i"
    mkdir -p "$out_dir/folder"
    status=0
    stderr=$("$make_deb" "$staged" "$case_version" "$out_dir/$output" 2>&1 >/dev/null) || status=$?
    left=$(cd "$out_dir" && find . -mindepth 1 ! -path ./folder)
    problems=()
    [ "$status" -ne 0 ] || problems+=("exit status 0")
    [ "$(grep -c 'make-deb: ' <<<"$stderr")" -eq 1 ] || problems+=("not one make-deb message")
    [ -z "$message" ] || [[ "$stderr" == *"$message"* ]] || problems+=("no \"$message\" in the message")
    [ -z "$left" ] || problems+=("left $left")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: $name: $(tail -n 1 <<<"$stderr")"
    else
        echo "FAIL: $name: ${problems[*]}; stderr:"
        sed 's/^/    /' <<<"$stderr"
        failures=$((failures + 1))
    fi
done

# The stand-in itself makes a package.
if "$make_deb" "$good" "$version" "$scratch/good.deb" && dpkg-deb -I "$scratch/good.deb" >/dev/null; then
    echo "ok: the stand-in of the staged folder makes a package"
else
    echo "FAIL: the stand-in of the staged folder makes no package"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
