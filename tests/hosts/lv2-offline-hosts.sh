#!/usr/bin/env bash
# The LV2 bundle in the hosts Linux users process files with, and against LV2's own schemas:
#   1. lv2_validate (lv2-dev, with sordi's validator) finds no error in its Turtle;
#   2. lv2file plays a two-second stereo tone through it unchanged, in blocks of 10000 samples
#      (longer than the plug-in prepares for where a host states no block length, so they are
#      run in parts) and of lv2file's own default.
# lv2proc (0.5.1) refuses every plug-in that needs urid:map, as it refuses x42's balance, and
# ecasound (2.9.3) every plug-in with atom ports, as it refuses x42's dpl: their own limits, which
# the user guide names; they are not checked here. Audacity's are audacity-effect.sh's.
#   lv2-offline-hosts.sh <LV2 bundle> <plug-in URI>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <LV2 bundle> <plug-in URI>" >&2
    exit 2
fi
bundle=$1 uri=$2
[ -d "$bundle" ] || { echo "lv2-offline-hosts.sh: no bundle at $bundle" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# lv2_validate splits the paths it is given at spaces: a copy under a name without them.
mkdir "$scratch/lv2"
cp -r "$bundle" "$scratch/lv2/plugin.lv2"
validation=$(lv2_validate "$scratch"/lv2/plugin.lv2/*.ttl 2>&1 || true)
if grep -q '^Found 0 errors' <<<"$validation"; then
    ok "lv2_validate: $(grep '^Found' <<<"$validation")"
else
    fail "lv2_validate: $(grep -v '^Skipping' <<<"$validation" | tail -n 20)"
fi

# A 1 kHz tone at half scale, 16-bit stereo at 48 kHz: the plug-in changes nothing below its clamp.
python3 "$(dirname "$0")/tone-wav.py" write "$scratch/tone.wav" 2
for blocks in 10000 default; do
    options=()
    [ "$blocks" = default ] || options=(-b "$blocks")
    rm -f "$scratch/out.wav"
    if ! output=$(LV2_PATH="$scratch/lv2" lv2file "${options[@]}" -i "$scratch/tone.wav" -o "$scratch/out.wav" "$uri" 2>&1); then
        fail "lv2file ($blocks blocks) failed: $output"
    elif python3 "$(dirname "$0")/tone-wav.py" same "$scratch/tone.wav" "$scratch/out.wav"
    then
        ok "lv2file ($blocks blocks) passes the tone through unchanged"
    else
        fail "lv2file ($blocks blocks) changed the tone"
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
