#!/usr/bin/env bash
# The LV2 plug-in in Audacity, as a user meets it: Audacity's own scan, at its start in a fresh
# profile, registers it as a valid effect, and the effect applied through Audacity's scripting
# (mod-script-pipe) to a tone leaves it unchanged (dither off, so the 16-bit export is the tone's
# own samples). Under a virtual display.
#   audacity-effect.sh <LV2 bundle> <plug-in URI>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <LV2 bundle> <plug-in URI>" >&2
    exit 2
fi
bundle=$1 uri=$2
[ -d "$bundle" ] || { echo "audacity-effect.sh: no bundle at $bundle" >&2; exit 2; }

scratch=$(mktemp -d /tmp/dravlin-audacity-XXXXXX)
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export LV2_PATH=$scratch/lv2
mkdir -p "$XDG_CONFIG_HOME/audacity" "$LV2_PATH"
cp -r "$bundle" "$LV2_PATH/"
audacity_pid=
trap '[ -z "$audacity_pid" ] || kill -- "-$audacity_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# The scripting module enabled as a user enables it (Audacity asks about a module whose date it has
# not seen), and no dither on export.
module=/usr/lib/audacity/modules/mod-script-pipe.so
[ -f "$module" ] || { echo "audacity-effect.sh: no $module (run scripts/setup)" >&2; exit 2; }
cat >"$XDG_CONFIG_HOME/audacity/audacity.cfg" <<CFG
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)
[Quality]
HQDitherAlgorithmChoice=None
DitherAlgorithmChoice=None
CFG

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$(dirname "$0")/tone-wav.py" write "$scratch/tone.wav" 1

pipe=/tmp/audacity_script_pipe.to.$(id -u)
registry=$XDG_CONFIG_HOME/audacity/pluginregistry.cfg
# Starts Audacity in the background and waits up to 60 s for what until says it has done.
#   start_audacity <until command...>
start_audacity() {
    rm -f "$pipe" "/tmp/audacity_script_pipe.from.$(id -u)"
    setsid xvfb-run -a audacity >>"$scratch/audacity.log" 2>&1 &
    audacity_pid=$!
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
stop_audacity() {
    kill -- "-$audacity_pid" 2>/dev/null || true
    wait "$audacity_pid" 2>/dev/null || true
    audacity_pid=
}

# The first start of a fresh profile scans for plug-ins and writes what it found in its registry.
registered() { grep -qxF "Path=$uri" "$registry" 2>/dev/null; }
start_audacity registered || true
sleep 2
stop_audacity
entry=$(awk -v uri="$uri" '/^\[/ { inside = 0 } $0 == "Path=" uri { inside = 1 } inside' "$registry" 2>/dev/null || true)
grep -qx 'Valid=1' <<<"$entry" && grep -qx 'Enabled=1' <<<"$entry" && ok "Audacity's scan registers the plug-in as a valid, enabled effect" \
    || fail "Audacity's scan did not register $uri as valid and enabled: ${entry:-not in $registry}"

# The next start runs the scripting module.
start_audacity test -p "$pipe" || { cat "$scratch/audacity.log"; echo "FAIL: Audacity opened no scripting pipe within 60 s"; exit 1; }
# The pipe comes with the module, before Audacity's first project is open to take commands.
sleep 10

# Import, apply, export, each command answered before the next.
result=$(timeout 120 python3 - "$scratch/tone.wav" "$scratch/out.wav" "$(id -u)" <<'PY'
import sys
tone, out, uid = sys.argv[1:]
to = open(f"/tmp/audacity_script_pipe.to.{uid}", "w")
answers = open(f"/tmp/audacity_script_pipe.from.{uid}", "r")
for command in (f"Import2: Filename={tone}", "SelectAll:", "QuorlixDravlin:", f"Export2: Filename={out} NumChannels=2"):
    to.write(command + "\n")
    to.flush()
    answer = ""
    while not (answer.endswith("\n\n") and "BatchCommand finished" in answer):
        line = answers.readline()
        if not line:
            break
        answer += line
    if "BatchCommand finished: OK" not in answer:
        print(f"{command}: {answer.strip()}")
        sys.exit(1)
print("ok")
PY
) || true
if [ "$result" != ok ]; then
    fail "Audacity's scripting: ${result:-no answer}"
elif python3 "$(dirname "$0")/tone-wav.py" same "$scratch/tone.wav" "$scratch/out.wav"
then
    ok "the effect, applied through Audacity's scripting, leaves the tone unchanged"
else
    fail "the tone came back from Audacity changed"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
