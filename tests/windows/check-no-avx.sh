#!/usr/bin/env bash
# Checks that a Windows build folder holds no AVX code of ours outside the functions chosen at run
# time where the CPU has it: the modules must run on CPUs without AVX. No compile
# command of the folder asks for AVX (nor any other instruction set beyond the toolchain's), and no
# object file of our own code and neither png nor jpeg holds an AVX instruction (none VEX-encoded)
# outside those functions. JUCE's objects, compiled by those same commands, are left to the
# first part: their disassembly would take a minute. FFTW is left out: its AVX codelets run only
# where FFTW's own processor check allows, which the checks in the emulated machine show.
# Names what it found.
#   check-no-avx.sh <objdump> <build folder>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "check-no-avx.sh: expected objdump and a build folder" >&2
    exit 2
fi
objdump=$1 tree=$2
[ -f "$tree/build.ninja" ] || { echo "check-no-avx.sh: no build folder (build.ninja) at $tree" >&2; exit 2; }

found=0
flags=$(grep -E '^ *FLAGS = ' "$tree/build.ninja" | grep -oE -e '-m(avx|fma|arch=|tune=native)[^ ]*' | sort -u || true)
if [ -n "$flags" ]; then
    echo "compile commands in $tree/build.ninja ask for:" $flags
    found=1
fi

mapfile -d '' files < <(find "$tree" -path "$tree/deps" -prune -o -name '*.obj' -path '*/CMakeFiles/*' \
    -not -path '*/juce-mingw/*' -print0)
[ ${#files[@]} -gt 0 ] || { echo "check-no-avx.sh: no object files in $tree" >&2; exit 2; }
for library in libpng16.a libjpeg.a; do
    [ -f "$tree/deps/prefix/lib/$library" ] || { echo "check-no-avx.sh: no $library in $tree/deps/prefix/lib" >&2; exit 2; }
    files+=("$tree/deps/prefix/lib/$library")
done

# A VEX-encoded instruction: a mnemonic that begins with v, on xmm, ymm or zmm registers. Code of
# ours that pays for AVX is compiled for it alone and chosen at run time, after a CPU check: the
# kernels instantiated for the lane type Avx2 and that type's own functions, whose names hold
# Avx2> or Avx2:: (or end in Avx2, followed by their arguments); their instructions are passed over.
with_avx=0
for file in "${files[@]}"; do
    hits=$("$objdump" -d -C --no-show-raw-insn "$file" | awk '
        /^[0-9a-f]+ <.*>:$/ { chosen = ($0 ~ /Avx2(\(|>|::)/); next }
        !chosen && /\tv[a-z0-9]+ .*%[xyz]mm/ { print }' | head -n 3 || true)
    if [ -n "$hits" ]; then
        echo "AVX instructions in ${file#"$tree"/}:"
        echo "$hits"
        with_avx=$((with_avx + 1))
    fi
done
echo "${#files[@]} files read, $with_avx with AVX instructions"
[ "$found" -eq 0 ] && [ "$with_avx" -eq 0 ]
