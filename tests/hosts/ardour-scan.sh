#!/usr/bin/env bash
# Scans a built plug-in with one of Ardour's scanners and checks the attributes of the single
# plug-in element it reports.
#   ardour-scan.sh <scanner> <element> <plug-in path> <attribute=value>...
# e.g. ardour-scan.sh ardour-vst3-scanner VST3Info "Foo.vst3" uid=0123 "name=Foo"
#   ARDOUR_LIB_DIR  where the scanners and their libraries live (default: /usr/lib/ardour7)
set -euo pipefail

if [ $# -lt 4 ]; then
    echo "usage: $0 <scanner> <element> <plug-in path> <attribute=value>..." >&2
    exit 2
fi

scanner=$1
element=$2
plugin=$3
shift 3
lib_dir=${ARDOUR_LIB_DIR:-/usr/lib/ardour7}

if [ ! -e "$plugin" ]; then
    echo "FAIL: no plug-in at $plugin" >&2
    exit 1
fi

# The scanners report the path they were given; give them a plain one.
plugin=$(realpath "$plugin")

# The scanner writes its cache under the home and cache folders: keep it out of the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config"

status=0
output=$(LD_LIBRARY_PATH="$lib_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout 120 "$lib_dir/$scanner" -f -v "$plugin" 2>&1) || status=$?

report() {
    echo "$output"
    echo "FAIL: $*" >&2
    exit 1
}

[ "$status" -eq 0 ] || report "$scanner exited with status $status"

info=$(grep -o "<$element [^>]*>" <<<"$output" || true)
[ -n "$info" ] || report "$scanner reported no <$element>"
[ "$(wc -l <<<"$info")" -eq 1 ] || report "$scanner reported more than one <$element>"

failures=0
for expected in "$@"; do
    attribute=${expected%%=*}
    value=${expected#*=}
    actual=$(grep -o " $attribute=\"[^\"]*\"" <<<"$info" | head -n 1 || true)
    actual=${actual#*=\"}
    actual=${actual%\"}

    if [ "$actual" != "$value" ]; then
        echo "FAIL: $attribute is \"$actual\", expected \"$value\"" >&2
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$info"
    exit 1
fi

echo "$info"
echo "$scanner: all $# attributes as expected"
