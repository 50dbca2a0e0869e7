#!/usr/bin/env bash
# Boots the emulated machine that make-machine.sh made in <machine folder>, runs <job folder>/run
# inside it (the job folder is the machine's /job; its output goes to run.log there, its exit
# status to run.status) and returns when the machine has powered off. The machine's console goes
# to <job folder>/console.log. QEMU emulates the processor in software (no KVM needed); the host's
# root is the machine's root, read-only, under a tmpfs overlay.
#   boot-machine.sh <machine folder> <job folder> <seconds at most> [disk image [keep|discard]]
# The disk image, when given, is the machine's /dev/vda; with "discard" what the machine writes to
# it is thrown away at the end.
#   DRAVLIN_MACHINE_CPU, DRAVLIN_MACHINE_CPUS, DRAVLIN_MACHINE_MEMORY   QEMU's processor model,
#   processors and memory (MB) for the machine, to try others; by default a Nehalem, a processor
#   without AVX, on which the modules must run as they do on any other
#   DRAVLIN_MACHINE_PRIORITY=normal   leaves the machine at the priority of the tests beside it, as
#   for a user who may not raise one
# Exits 0 when the job ran (whatever its own status), non-zero with one line when the machine did
# not boot or did not finish in time.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 5 ]; then
    echo "boot-machine.sh: expected the machine folder, the job folder and a time limit" >&2
    exit 2
fi
machine=$1 job=$2 limit=$3 disk=${4:-} writes=${5:-keep}
# QEMU reads a comma in an option's value as the next option unless it is doubled (the paths of
# -kernel, -initrd and -serial's file are taken as they are).
qemu_value() {
    echo "${1//,/,,}"
}
drive=()
if [ -n "$disk" ]; then
    [ -f "$disk" ] || { echo "boot-machine.sh: no disk image at $disk" >&2; exit 2; }
    drive=(-drive "file=$(qemu_value "$disk"),if=virtio,format=raw,cache=unsafe")
    [ "$writes" = keep ] || drive[1]+=",snapshot=on"
fi
qemu=qemu-system-x86_64
command -v "$qemu" >/dev/null || { echo "boot-machine.sh: no $qemu (Debian's qemu-system-x86; run scripts/setup)" >&2; exit 1; }
for f in vmlinuz initrd.gz; do
    [ -f "$machine/$f" ] || { echo "boot-machine.sh: no $machine/$f (make-machine.sh makes it)" >&2; exit 1; }
done
[ -f "$job/run" ] || { echo "boot-machine.sh: no $job/run to run" >&2; exit 2; }
rm -f "$job/booted" "$job/run.status" "$job/run.log"

# The checks in the machine run against the clock (the editor's refreshes, the audio a host plays
# in real time), and emulation slows far more than in proportion when the tests beside it take
# its processors: one run of the 32-bit editor check took 39 s on a quiet machine and 320 s beside
# the rest. So the machine runs ahead of them where this user may raise a priority (root may); the
# tests beside it then share what it leaves.
priority=()
if [ "${DRAVLIN_MACHINE_PRIORITY:-}" != normal ] && nice -n -10 true 2>/dev/null; then
    priority=(nice -n -10)
fi
echo "emulated machine: priority: ${priority[*]:-as the tests (this user may not raise it)}"

# The machine's kernel runs without its mitigations of processor flaws (mitigations=off): it
# runs only our checks, on our own files, and no one else's code; its page-table isolation alone,
# a flush of the emulated TLB at every system call on a processor without PCID, made every check
# take half as long again.
# Two processors, as this machine has. A processor model from before AVX: the modules and our
# hosts must run on such processors, and FFTW must pick its SSE2 code there. (Models with SMAP or
# SMEP, such as "max", need them turned off: TCG's emulation of them breaks at the first return to
# 32-bit code.)
status=0
"${priority[@]}" timeout --kill-after=10 "$limit" "$qemu" \
    -machine q35 -accel tcg,thread=multi -smp "${DRAVLIN_MACHINE_CPUS:-2}" -m "${DRAVLIN_MACHINE_MEMORY:-4096}" \
    -cpu "${DRAVLIN_MACHINE_CPU:-Nehalem}" -display none -no-reboot \
    -serial "file:$job/console.log" -monitor none \
    -kernel "$machine/vmlinuz" -initrd "$machine/initrd.gz" \
    -append "console=ttyS0 quiet panic=-1 sysrq_always_enabled=1 mitigations=off" \
    -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=root,mount_tag=hostroot \
    -fsdev "local,id=job,path=$(qemu_value "$job"),security_model=none" \
    -device virtio-9p-pci,fsdev=job,mount_tag=job "${drive[@]}" </dev/null || status=$?

if [ ! -f "$job/booted" ]; then
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        echo "boot-machine.sh: the emulated machine did not boot within $limit s; see $job/console.log" >&2
    else
        echo "boot-machine.sh: the emulated machine did not boot (QEMU's status $status); see $job/console.log" >&2
    fi
    exit 1
fi
if [ ! -f "$job/run.status" ]; then
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        echo "boot-machine.sh: the emulated machine's job did not finish within $limit s; see $job/run.log" >&2
    else
        echo "boot-machine.sh: the emulated machine stopped before its job finished; see $job/console.log" >&2
    fi
    exit 1
fi
