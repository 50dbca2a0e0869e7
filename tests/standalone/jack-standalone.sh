#!/usr/bin/env bash
# The standalone program as a JACK client, against a real JACK server (jackd's dummy backend, at
# 44100 Hz in blocks of 256, so that the program's rate and block size are seen to be the
# server's). Each case starts its own server under a name of its own and stops it at its end.
#   jack-standalone.sh <case> <program> <dravlin-jack-tone>
# Cases:
#   tone          a 1 kHz tone at 0.5 from dravlin-jack-tone into the program's inputs: the
#                 client's ports, its rate and block size, the main meter's held peak (-6 dB), the
#                 spectrum's highest point (1 kHz), and the tone coming back from its outputs
#   clamp         a tone at 40 comes back clamped as the processor clamps every sample
#   server-gone   the server stops under the running program: it keeps going and says so
#   saved-jack    JACK chosen in the settings (as the settings file keeps it) is JACK again at the
#                 next start without options
#   bad-lines     bad command lines, ports and servers: one message each, a non-zero exit, no
#                 readings file
#   no-library    no libjack: --jack says so; without --jack the program starts as before
#                 (needs a private mount namespace; skipped, exit 77, where none can be made)
# Needs a display: scripts/test runs CTest under xvfb-run.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <case> <program> <dravlin-jack-tone>" >&2
    exit 2
fi

case_name=$1
program=$2
tone=$3
client="Quorlix Dravlin"

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no display; run through scripts/test, which provides one"
    exit 77
fi

work=$(mktemp -d)
server="dravlin-test-$$"
export JACK_DEFAULT_SERVER="$server"
# The program keeps its settings under the home folder: keep them out of the user's.
export HOME="$work/home"
mkdir -p "$HOME"

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    local f
    for f in "$work"/*.out "$work"/*.err "$work"/*.log "$work"/*.txt; do
        [ -f "$f" ] && { echo "--- ${f##*/}"; cat "$f"; }
    done
    echo "FAIL: $*" >&2
    exit 1
}

# Retries a command every 0.1 s, at most 300 times.
retry() {
    local i
    for ((i = 0; i < 300; ++i)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

start_server() {
    jackd --no-realtime --name "$server" -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    retry jack_lsp system:capture_1 || fail "jackd did not start"
}

# Waits for a port of the program's client while the program runs.
wait_for_port() {
    local port=$1 pid=$2 i
    for ((i = 0; i < 300; ++i)); do
        jack_lsp 2>/dev/null | grep -qxF "$port" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its port $port appeared"
        sleep 0.1
    done
    fail "the program's port $port did not appear"
}

# One value of the readings file: "name: value".
reading() { sed -n "s/^$1: //p" "$work/readings.txt"; }

# Whether a number lies within [low, high].
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x != "" && x + 0 >= lo && x + 0 <= hi) }'; }

# Plays a 1 kHz tone at the level through the program for the seconds: the tone client feeds the
# program's inputs and hears its outputs. Leaves the readings, the tone client's measurements
# (tone.out) and the ports with their connections as the program ran (ports.txt).
play_through() {
    local level=$1 seconds=$2
    start_server

    "$tone" --name tone --frequency 1000 --level "$level" --limit 60 >"$work/tone.out" 2>"$work/tone.err" &
    local tone_pid=$!
    pids+=("$tone_pid")
    retry grep -qx ready "$work/tone.out" || fail "dravlin-jack-tone did not start"

    timeout 60 "$program" --jack-input tone:out_1 --jack-input tone:out_2 \
        --readings "$work/readings.txt" --readings-after "$seconds" >"$work/program.out" 2>"$work/program.err" &
    local program_pid=$!
    pids+=("$program_pid")

    wait_for_port "$client:out_2" "$program_pid"
    jack_connect "$client:out_1" tone:in_1
    jack_connect "$client:out_2" tone:in_2
    jack_lsp -c >"$work/ports.txt"

    local status=0
    wait "$program_pid" || status=$?
    [ "$status" = 0 ] || fail "the program exited with $status"
    kill -TERM "$tone_pid"
    wait "$tone_pid" || fail "dravlin-jack-tone failed"
}

# Checks what the tone client heard from one of the program's outputs: its extremes within
# [low, high] each, a 1 kHz tone, nothing out of range.
expect_output() {
    local channel=$1 min_low=$2 min_high=$3 max_low=$4 max_high=$5 line
    line=$(grep "^in_$channel " "$work/tone.out") || fail "no measurement of output $channel"
    read -r _ _ minimum _ maximum _ frequency _ non_finite <<<"$line"
    within "$minimum" "$min_low" "$min_high" || fail "output $channel goes down to $minimum"
    within "$maximum" "$max_low" "$max_high" || fail "output $channel goes up to $maximum"
    within "$frequency" 995 1005 || fail "output $channel at $frequency Hz, not 1000"
    [ "$non_finite" = 0 ] || fail "output $channel carried $non_finite non-finite samples"
}

case_tone() {
    play_through 0.5 4

    # Exactly two inputs and two outputs, the inputs fed by the tone.
    local ports
    ports=$(grep "^$client:" "$work/ports.txt" | sort | tr '\n' ' ')
    [ "$ports" = "$client:in_1 $client:in_2 $client:out_1 $client:out_2 " ] ||
        fail "the client's ports are: $ports"
    grep -A1 -xF "$client:in_1" "$work/ports.txt" | grep -qxF "   tone:out_1" || fail "in_1 is not fed by tone:out_1"
    grep -A1 -xF "$client:in_2" "$work/ports.txt" | grep -qxF "   tone:out_2" || fail "in_2 is not fed by tone:out_2"

    [ "$(reading device-type)" = JACK ] || fail "device type $(reading device-type), not JACK"
    [ "$(reading device-state)" = running ] || fail "the device is $(reading device-state)"
    [ "$(reading jack-client)" = "$client" ] || fail "the client is called $(reading jack-client)"
    [ "$(reading sample-rate)" = 44100 ] || fail "sample rate $(reading sample-rate), not the server's 44100"
    [ "$(reading block-size)" = 256 ] || fail "block size $(reading block-size), not the server's 256"

    # 0.5 is -6.02 dB; the spectrum's display bins are about 2 % apart.
    within "$(reading main-held-peak-db)" -6.5 -5.5 || fail "main meter held peak $(reading main-held-peak-db) dB"
    within "$(reading spectrum-peak-hz)" 950 1050 || fail "spectrum highest at $(reading spectrum-peak-hz) Hz"

    # The outputs carry the tone unchanged (the clamp does nothing at 0.5).
    expect_output 1 -0.501 -0.499 0.499 0.501
    expect_output 2 -0.501 -0.499 0.499 0.501
    cat "$work/readings.txt" "$work/tone.out"
}

case_clamp() {
    play_through 40 2

    # The processor's clamp: left to [-30, 20], right to [-20, 20] (AudioProcessorQuorlix).
    expect_output 1 -30 -30 20 20
    expect_output 2 -20 -20 20 20
    cat "$work/tone.out"
}

case_server_gone() {
    start_server

    timeout 60 "$program" --jack --readings "$work/readings.txt" --readings-after 5 \
        >"$work/program.out" 2>"$work/program.err" &
    local program_pid=$!
    pids+=("$program_pid")
    wait_for_port "$client:in_1" "$program_pid"
    # The port is there from when the client opens, before the program has started it; the
    # server connects ports of active clients only. Stopped once the program runs, the server
    # goes away under it rather than under its start, which then fails as it should.
    retry jack_connect system:capture_1 "$client:in_1" || fail "the program's client did not start"

    kill -TERM "$server_pid"
    wait "$server_pid" || true

    # It runs on to its readings, without a crash, and says what happened.
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" = 0 ] || fail "the program exited with $status after the server went away"
    [ "$(reading device-state)" = stopped ] || fail "the device is $(reading device-state)"
    reading device-message | grep -q "JACK server went away" || fail "the readings do not say why"
    grep -q "audio stopped: the JACK server went away" "$work/program.err" || fail "nothing said on stderr"
    cat "$work/program.err"
}

case_saved_jack() {
    start_server

    mkdir -p "$HOME/.config"
    cat >"$HOME/.config/$client.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="$server" audioInputDeviceName="$server"/>
  </VALUE>
</PROPERTIES>
SETTINGS

    local status=0
    timeout 60 "$program" --readings "$work/readings.txt" --readings-after 2 \
        >"$work/program.out" 2>"$work/program.err" || status=$?
    [ "$status" = 0 ] || fail "the program exited with $status"
    [ "$(reading device-type)" = JACK ] || fail "device type $(reading device-type), not the saved JACK"
    [ "$(reading device-state)" = running ] || fail "the device is $(reading device-state)"
    [ "$(reading jack-client)" = "$client" ] || fail "the client is called $(reading jack-client)"
    cat "$work/readings.txt"
}

# Runs the program with the arguments; expects the exit code and one message with the text.
expect_refusal() {
    local code=$1 text=$2 status=0
    shift 2
    rm -f "$work/readings.txt"
    timeout 60 "$program" "$@" >"$work/program.out" 2>"$work/program.err" || status=$?
    [ "$status" = "$code" ] || fail "$* exited with $status, not $code"
    [ "$(grep -c "^$client: " "$work/program.err")" = 1 ] || fail "$*: not one message"
    grep -qF -- "$text" "$work/program.err" || fail "$*: the message does not say \"$text\""
    [ ! -e "$work/readings.txt" ] || fail "$*: left a readings file"
    echo "refused as expected: $* -> $(grep "^$client: " "$work/program.err")"
}

case_bad_lines() {
    local readings=(--readings "$work/readings.txt" --readings-after 1)

    # Without a server.
    expect_refusal 2 "unknown option --bogus" --bogus "${readings[@]}"
    expect_refusal 2 "--jack-input needs a port name" "${readings[@]}" --jack-input
    expect_refusal 2 "is not a JACK port name" --jack-input noport "${readings[@]}"
    expect_refusal 2 "given a third time" --jack-input a:1 --jack-input a:2 --jack-input a:3 "${readings[@]}"
    expect_refusal 2 "--readings-after needs a number" --readings "$work/readings.txt" --readings-after -1
    expect_refusal 2 "--readings-after needs --readings" --readings-after 3
    expect_refusal 2 "no folder" --readings "$work/missing/readings.txt"
    expect_refusal 1 "no JACK server \"$server\" is running" --jack "${readings[@]}"

    # With one.
    start_server
    expect_refusal 1 "no JACK port is called \"nosuch:port\"" --jack-input nosuch:port "${readings[@]}"
    expect_refusal 1 "\"system:playback_1\" is an input port" --jack-input system:playback_1 "${readings[@]}"
}

case_no_library() {
    local library
    library=$(ldconfig -p | awk '$1 == "libjack.so.0" && !found { print $NF; found = 1 }')
    [ -n "$library" ] || fail "libjack.so.0 is not installed here"
    library=$(readlink -f "$library")

    if ! unshare --mount true 2>/dev/null; then
        echo "SKIP: cannot make a private mount namespace to hide $library"
        exit 77
    fi

    # libjack hidden behind an empty file, in this namespace only.
    local hide="mount --bind /dev/null '$library' && exec \"\$@\""
    local status=0
    unshare --mount sh -c "$hide" sh timeout 60 "$program" --jack \
        >"$work/program.out" 2>"$work/program.err" || status=$?
    [ "$status" = 1 ] || fail "--jack without libjack exited with $status, not 1"
    grep -q "^$client: JACK is not available: libjack.so.0 could not be loaded" "$work/program.err" ||
        fail "--jack without libjack does not say that it is missing"
    grep "^$client: " "$work/program.err"

    status=0
    unshare --mount sh -c "$hide" sh timeout 60 "$program" --readings "$work/readings.txt" --readings-after 1 \
        >"$work/program.out" 2>"$work/program.err" || status=$?
    [ "$status" = 0 ] || fail "without libjack the program exited with $status"
    [ "$(reading device-type)" != JACK ] || fail "without libjack the device is JACK"
    echo "without libjack: device type \"$(reading device-type)\""
}

case "$case_name" in
    tone) case_tone ;;
    clamp) case_clamp ;;
    server-gone) case_server_gone ;;
    saved-jack) case_saved_jack ;;
    bad-lines) case_bad_lines ;;
    no-library) case_no_library ;;
    *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
echo "PASS: $case_name"
