#!/usr/bin/env bash
# Runs a Windows program of ours under Wine, through the loader given (Wine's 64-bit loader for a
# 64-bit program, the 32-bit one for a 32-bit program), in the Wine prefix given by WINEPREFIX,
# which it creates on first use (once, even when tests start together). Arguments after the
# program that name existing files are handed over as Windows paths.
#   run-under-wine.sh <wine loader> <program.exe> [arguments...]
# The prefix is always made and its paths translated by the 64-bit loader: Debian's plain `wine`
# launcher prefers the 32-bit loader, which a machine that runs no 32-bit code cannot start.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "run-under-wine.sh: expected a Wine loader and a program to run" >&2
    exit 2
fi
loader=$1
shift
: "${WINEPREFIX:?run-under-wine.sh: WINEPREFIX must be set}"
: "${DRAVLIN_WINE64:?run-under-wine.sh: DRAVLIN_WINE64 must name the 64-bit Wine loader}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: they would ask to be downloaded, and nothing here needs them. No menu entries
# for the desktop either, and no debugger: a program that faults ends at once with Wine's report
# of the fault, where the debugger would wait for the test's time limit. No HID and USB drivers:
# nothing here reads a game pad or a USB device, and their device process kept a tenth of a
# processor busy for as long as the Wine server ran.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;winebus.sys,wineusb.sys=d}

for program in "$loader" "$DRAVLIN_WINE64"; do
    if [ ! -x "$program" ]; then
        echo "run-under-wine.sh: no Wine loader at $program (run scripts/setup)" >&2
        exit 2
    fi
done

mkdir -p "$(dirname "$WINEPREFIX")" "$HOME"
# The Wine server's socket lies under TMPDIR, some 40 bytes deep, and a socket's path holds at most
# 107: a build folder that deep leaves it in the system's temporary folder.
if [ -n "${TMPDIR:-}" ]; then
    if [ "${#TMPDIR}" -le 64 ]; then
        mkdir -p "$TMPDIR"
    else
        unset TMPDIR
    fi
fi
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$DRAVLIN_WINE64" wineboot --init >/dev/null 2>&1
        wineserver --wait
    fi
) 9>"$WINEPREFIX.lock"

# winepath can fail when it meets the prefix's Wine server as that exits after the test before
# (seen once in a busy run: the check then ended with no word): it is asked again, and its own
# words are shown if it still fails.
to_windows_path() {
    local attempt errors
    errors=$(mktemp)
    for attempt in 1 2 3; do
        if "$DRAVLIN_WINE64" winepath --windows "$1" 2>"$errors"; then
            rm -f "$errors"
            return 0
        fi
        sleep "$attempt"
    done
    echo "run-under-wine.sh: Wine could not name $1 as a Windows path:" >&2
    cat "$errors" >&2
    rm -f "$errors"
    return 1
}

program=$(to_windows_path "$1")
shift
arguments=()
for argument in "$@"; do
    if [ -e "$argument" ]; then
        arguments+=("$(to_windows_path "$argument")")
    else
        arguments+=("$argument")
    fi
done

exec "$loader" "$program" "${arguments[@]}"
