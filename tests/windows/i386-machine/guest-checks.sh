#!/bin/sh
# Runs inside the emulated machine (boot-machine.sh), from the job folder /job that
# run-in-machine.sh filled: notes the machine's processor, puts the Wine prefix in place (the one
# made earlier on its disk, or made there afresh), starts an X server and one Wine server for all
# the checks, then runs each check listed in /job/checks and writes its output and exit status to
# /job/results/NAME.log and NAME.status.
#   /job/checks: one check a line, "NAME SECONDS BITS PROGRAM ARGUMENTS...", the words separated by
#   tabs; BITS (32 or 64) picks Wine's loader, and a check whose BITS end in + runs beside the
#   check after it (both are done before the next starts); PROGRAM and any argument naming a file
#   under /job/in run from a copy in the machine's own memory (a module mapped from the writable
#   share executes zeros), given to the program as Windows paths, as is any other absolute path
#   (/tmp/out/N, the folders a program writes into; they are handed back in /job/out/N).
#   BITS "sh" (or "sh+"): PROGRAM is a bash script of ours, given Unix paths, with the 64-bit
#   prefix in WINEPREFIX, the 32-bit one in DRAVLIN_WIN32_PREFIX and the loaders in DRAVLIN_WINE32
#   and DRAVLIN_WINE64.
#   /job/make-prefix: there when the disk holds no prefixes yet; they are then made on it.
# Times of each step go to /job/times, the processor to /job/processor.
set -u
job=/job
results=$job/results
mkdir -p "$results"
: >"$job/times"
started=$(date +%s)
step_started=$started
step() {
    now=$(date +%s)
    echo "$1 $((now - step_started)) s" >>"$job/times"
    step_started=$now
}

# The processor the checks run on, as this machine's kernel sees it.
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
if grep -q '^flags.*[[:space:]]avx[[:space:]]' /proc/cpuinfo; then avx=yes; else avx=no; fi
echo "processor: ${model:-unknown}, AVX: $avx" >"$job/processor"

# The kernel's device folder lacks the links a shell's process substitution (/dev/fd) needs.
[ -e /dev/fd ] || ln -s /proc/self/fd /dev/fd

# The programs and modules, copied out of the share.
cp -r "$job/in" /tmp/in && step "copy in"

# The disk holds two prefixes: a 64-bit Windows, whose 32-bit half runs the 32-bit programs, for
# every check, and a 32-bit Windows for the checks that need one.
disk=/tmp/wine-disk
export WINEPREFIX=$disk/win64 DRAVLIN_WIN32_PREFIX=$disk/win32 HOME=/tmp/home DISPLAY=:99 WINEDEBUG=-all
# No Mono or Gecko (they would ask to be downloaded), no menu entries, and no debugger: a program
# that faults ends at once with Wine's report of the fault, rather than wait for a debugger. No HID
# and USB drivers: no check uses them, and their device process took a tenth of the machine's
# time.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;winebus.sys,wineusb.sys=d'
mkdir -p "$HOME"
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
export DRAVLIN_WINE32=$wine32 DRAVLIN_WINE64=$wine64
# The prefixes lie on the machine's disk (/dev/vda): made there on the first run, when
# /job/make-prefix says so, and used as they are on the next ones. The checks see them through an
# overlay in the machine's memory, so that what they write never reaches the disk, on the first
# run too.
mkdir -p "$disk" /tmp/wine-disk-base /tmp/wine-disk-writes
if [ -f "$job/make-prefix" ]; then
    mount -t ext4 /dev/vda "$disk" || { echo "machine: could not mount the Wine prefixes' disk"; exit 1; }
    # prefix: both at once, one on each processor, on a disk of 4 GB (each holds its Wine's
    # libraries: about 1.4 GB and 0.6 GB).
    rm -rf "$disk/lost+found"
    (WINEPREFIX=$DRAVLIN_WIN32_PREFIX WINEARCH=win32 "$wine32" wineboot --init >/tmp/wineboot32.log 2>&1
        WINEPREFIX=$DRAVLIN_WIN32_PREFIX wineserver --wait) &
    WINEARCH=win64 "$wine64" wineboot --init >/tmp/wineboot.log 2>&1
    wineserver --wait
    wait
    # prefix end
    for prefix in "$WINEPREFIX" "$DRAVLIN_WIN32_PREFIX"; do
        [ -f "$prefix/system.reg" ] || { cat /tmp/wineboot*.log; echo "machine: Wine made no prefix in $prefix"; exit 1; }
    done
    umount "$disk" || { echo "machine: could not write the Wine prefixes to their disk"; exit 1; }
    echo made >"$job/prefix-made"
    step "prefixes made"
fi
if [ ! -s "$job/checks" ]; then
    echo "total $(($(date +%s) - started)) s" >>"$job/times"
    exit 0
fi
mount -t ext4 -o ro /dev/vda /tmp/wine-disk-base || { echo "machine: could not mount the Wine prefixes' disk"; exit 1; }
mkdir -p /tmp/wine-disk-writes/upper /tmp/wine-disk-writes/work
mount -t overlay overlay -o lowerdir=/tmp/wine-disk-base,upperdir=/tmp/wine-disk-writes/upper,workdir=/tmp/wine-disk-writes/work "$disk" \
    || { echo "machine: could not mount the overlay over the Wine prefixes"; exit 1; }
for prefix in "$WINEPREFIX" "$DRAVLIN_WIN32_PREFIX"; do
    [ -f "$prefix/system.reg" ] || { echo "machine: the Wine prefixes' disk holds no prefix in $prefix"; exit 1; }
done
step "prefixes mounted"

# An X server for the editor check, of its own, inside the machine.
Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
waited=0
while [ ! -S /tmp/.X11-unix/X99 ]; do
    if [ "$waited" -ge 120 ]; then
        cat /tmp/xvfb.log
        echo "machine: the X server did not start within 120 s"
        exit 1
    fi
    sleep 1
    waited=$((waited + 1))
done
step "X server"

# One Wine server for every check, kept while the machine runs: each program then starts in
# seconds rather than a minute.
wineserver -p
# Wine starts its desktop process (explorer) for the first window a program makes and waits 10 s
# for it; under emulation on a busy machine it takes longer, and that program's windows then
# fail ("no driver could be loaded"). rundll32 makes a window and returns: started until a
# window was made without such an error, the desktop is up before any check needs it.
tries=0
while :; do
    tries=$((tries + 1))
    WINEDEBUG=err+all "$wine64" rundll32.exe </dev/null >/tmp/desktop.log 2>&1
    if ! grep -q -e "no driver could be loaded" -e "failed to create desktop window" -e "explorer process failed" /tmp/desktop.log; then
        break
    fi
    # What Wine said, for whoever wonders why the desktop took several starts.
    sed "s/^/start $tries: /" /tmp/desktop.log >>"$job/desktop.log"
    step "Wine desktop, start $tries failed:"
    if [ "$tries" -ge 10 ]; then
        cat /tmp/desktop.log
        echo "machine: Wine's desktop did not start after $tries tries"
        break
    fi
    sleep 5
done
step "Wine desktop ($tries start(s))"

windows_path() {
    echo "Z:$1" | sed 's|/|\\|g'
}

# Runs one check: NAME SECONDS WINE PROGRAM ARGUMENTS...
run_check() {
    check_name=$1 check_seconds=$2 check_wine=$3
    shift 3
    timeout -k 10 "$check_seconds" "$check_wine" "$@" </dev/null >"$results/$check_name.log" 2>&1
    check_status=$?
    if [ "$check_status" = 124 ] || [ "$check_status" = 137 ]; then
        echo "machine: $check_name timed out after $check_seconds s in the emulated machine" >>"$results/$check_name.log"
    fi
    echo "$check_status" >"$results/$check_name.status"
}

tab=$(printf '\t')
beside= beside_jobs=
while IFS="$tab" read -r name seconds bits program rest; do
    [ -n "$name" ] || continue
    set --
    old_ifs=$IFS
    IFS=$tab
    for argument in $rest; do
        case "$argument" in
            /job/in/*) argument="/tmp/in/${argument#/job/in/}" ;;
            /tmp/out/*) mkdir -p "$argument" ;;
        esac
        case "$bits:$argument" in
            sh*:* | *:[!/]*) set -- "$@" "$argument" ;;
            *) set -- "$@" "$(windows_path "$argument")" ;;
        esac
    done
    IFS=$old_ifs
    case "$program" in
        /job/in/*) program="/tmp/in/${program#/job/in/}" ;;
    esac
    case "$bits" in
        64*) wine=$wine64 ;;
        sh*) wine=bash ;;
        *) wine=$wine32 ;;
    esac
    case "$bits" in
        *+)
            run_check "$name" "$seconds" "$wine" "$program" "$@" &
            beside="$beside $name"
            beside_jobs="$beside_jobs $!"
            # The next starts once this one's window is open (our host says so): two programs that
            # make their first windows at once wait for Wine's display driver past its time limit
            # here, and neither gets a window. Our scripts open none.
            waited=0
            [ "$bits" != sh+ ] || waited=120
            while kill -0 "$!" 2>/dev/null && [ "$waited" -lt 120 ] \
                && ! grep -q "the host's window opens" "$results/$name.log" 2>/dev/null; do
                sleep 1
                waited=$((waited + 1))
            done
            ;;
        *)
            run_check "$name" "$seconds" "$wine" "$program" "$@"
            # shellcheck disable=SC2086
            [ -z "$beside_jobs" ] || wait $beside_jobs
            step "${beside# }${beside:+ beside }$name"
            beside= beside_jobs=
            ;;
    esac
done <"$job/checks"
if [ -n "$beside_jobs" ]; then
    # shellcheck disable=SC2086
    wait $beside_jobs
    step "${beside# }"
fi

if [ -d /tmp/out ]; then
    cp -r /tmp/out/. "$job/out/"
fi
wineserver -k
echo "total $(($(date +%s) - started)) s" >>"$job/times"
