#!/usr/bin/env bash
# Runs the programs of the unpacked Debian package from their place in usr/bin, as the command
# names users type: each prints its usage for --help and exits 0; the standalone program opens
# its window and writes its readings; and its desktop entry starts a program that is there, with
# an icon that is there.
#   deb-programs.sh <unpacked root>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <unpacked root>" >&2
    exit 2
fi
root=$1
failures=0

for program in quorlix-dravlin dravlin-render; do
    status=0
    output=$(timeout 60 "$root/usr/bin/$program" --help 2>&1) || status=$?
    if [ "$status" -eq 0 ] && [[ "$output" == "usage: "* ]]; then
        echo "ok: $program --help: $(head -n 1 <<<"$output")"
    else
        echo "$output"
        echo "FAIL: $program --help exited with status $status"
        failures=$((failures + 1))
    fi
done

# The standalone program opens its window (on the tests' display) and writes the panel's
# readings after a second, with its settings in a scratch home rather than the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
output=$(HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" timeout 60 "$root/usr/bin/quorlix-dravlin" \
    --readings "$scratch/readings.txt" --readings-after 1 2>&1) || status=$?
if [ "$status" -eq 0 ] && grep -q '^device-state: ' "$scratch/readings.txt" 2>/dev/null; then
    echo "ok: quorlix-dravlin opened its window and wrote its readings:" $(cat "$scratch/readings.txt")
else
    echo "$output"
    echo "FAIL: quorlix-dravlin --readings exited with status $status and wrote no readings"
    failures=$((failures + 1))
fi

entry="$root/usr/share/applications/quorlix-dravlin.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
if [ -x "$root/usr/bin/${exec_line%% *}" ]; then
    echo "ok: the desktop entry starts usr/bin/$exec_line"
else
    echo "FAIL: the desktop entry's Exec=$exec_line is not a program in usr/bin"
    failures=$((failures + 1))
fi
if [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
    echo "ok: its icon $icon is in hicolor/scalable/apps"
else
    echo "FAIL: no icon $icon.svg in usr/share/icons/hicolor/scalable/apps"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
