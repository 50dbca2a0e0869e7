#!/usr/bin/env bash
# Prints what a check run in the emulated machine (run-in-machine.sh) wrote and exits with its
# status: the CTest test of that check.
#   machine-result.sh <machine folder> <check name>
set -euo pipefail
results="$1/job/results"
name=$2
if [ ! -f "$results/$name.status" ]; then
    echo "machine-result.sh: the emulated machine did not run $name; see $1/job/run.log" >&2
    exit 1
fi
cat "$results/$name.log"
exit "$(cat "$results/$name.status")"
