#!/usr/bin/env bash
# Runs a Windows program of ours under Wine, in the Wine prefix given by WINEPREFIX, which it
# creates on first use (once, even when tests start together). Arguments after the program that
# name existing files are handed over as Windows paths.
#   run-under-wine.sh <program.exe> [arguments...]
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "run-under-wine.sh: expected a program to run" >&2
    exit 2
fi
: "${WINEPREFIX:?run-under-wine.sh: WINEPREFIX must be set}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: they would ask to be downloaded, and nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1
        wineserver --wait
    fi
) 9>"$WINEPREFIX.lock"

program=$(winepath --windows "$1")
shift
arguments=()
for argument in "$@"; do
    if [ -e "$argument" ]; then
        arguments+=("$(winepath --windows "$argument")")
    else
        arguments+=("$argument")
    fi
done

exec wine "$program" "${arguments[@]}"
