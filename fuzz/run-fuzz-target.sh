#!/usr/bin/env bash
# Runs a fuzz target from its seed corpus for a while, with a fixed seed.
#   run-fuzz-target.sh PROGRAM SEEDS WORKDIR SECONDS [fresh|keep]
# New inputs go to WORKDIR/corpus (emptied first with `fresh`, as in the test run; grown run after
# run with `keep`, as scripts/fuzz does), crashing, leaking and slow ones to WORKDIR/found. Exits
# non-zero when the target found anything.
set -euo pipefail
program=$1 seeds=$2 workdir=$3 seconds=$4 corpus_mode=${5:-keep}

if [ ! -x "$program" ]; then
    echo "run-fuzz-target: no fuzz target at $program (scripts/test or scripts/fuzz builds it)" >&2
    exit 2
fi

if [ "$corpus_mode" = fresh ]; then
    rm -rf "$workdir/corpus"
fi
mkdir -p "$workdir/corpus" "$workdir/found"

# The first folder takes what the run adds; the seeds in the repository stay as they are.
status=0
"$program" -seed=1 -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$workdir/found/" "$workdir/corpus" "$seeds" || status=$?

if [ "$status" -ne 0 ]; then
    echo "run-fuzz-target: $(basename "$program") found a fault; the input is in $workdir/found/." >&2
    echo "run-fuzz-target: to see it again: $program $workdir/found/<file>" >&2
fi
exit "$status"
