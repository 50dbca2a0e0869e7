#!/usr/bin/env bash
# Asks lv2info for a plug-in in one LV2 folder and checks its name and its audio ports, given as
# symbol:direction in port order.
#   lv2info-ports.sh <LV2 folder> <plug-in URI> <name> <symbol:input|output>...
set -euo pipefail

if [ $# -lt 4 ]; then
    echo "usage: $0 <LV2 folder> <plug-in URI> <name> <symbol:input|output>..." >&2
    exit 2
fi

folder=$1
uri=$2
name=$3
shift 3

status=0
output=$(LV2_PATH="$folder" lv2info "$uri" 2>&1) || status=$?

report() {
    echo "$output"
    echo "FAIL: $*" >&2
    exit 1
}

[ "$status" -eq 0 ] || report "lv2info exited with status $status: the plug-in was not found"
grep -qxF "$uri" <<<"$output" || report "lv2info did not report $uri"
grep -qE "^[[:space:]]+Name:[[:space:]]+$name\$" <<<"$output" || report "the plug-in is not named \"$name\""

# One line per audio port: symbol:direction.
ports=$(awk '
    function flush() { if (audio) print symbol ":" direction; audio = 0; direction = ""; symbol = "" }
    /^\tPort [0-9]+:/     { flush() }
    /lv2core#AudioPort/   { audio = 1 }
    /lv2core#InputPort/   { direction = "input" }
    /lv2core#OutputPort/  { direction = "output" }
    /^\t\tSymbol:/        { symbol = $2 }
    END                   { flush() }' <<<"$output")

expected=$(printf '%s\n' "$@")
[ "$ports" = "$expected" ] || report "audio ports are
$ports
expected
$expected"

echo "lv2info: $uri named \"$name\" with audio ports" $ports
