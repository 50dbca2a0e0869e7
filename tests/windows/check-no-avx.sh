#!/usr/bin/env bash
# Checks that a Windows build folder's own code and the png and jpeg libraries built into its
# modules hold no AVX instruction (none VEX-encoded): the modules must run on processors without
# AVX. FFTW is left out: its AVX codelets run only where FFTW's own processor check allows, which
# the checks in the emulated machine show. Names each file that holds one, with the first few.
#   check-no-avx.sh <objdump> <build folder>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "check-no-avx.sh: expected objdump and a build folder" >&2
    exit 2
fi
objdump=$1 tree=$2
[ -d "$tree" ] || { echo "check-no-avx.sh: no build folder at $tree" >&2; exit 2; }

mapfile -d '' files < <(find "$tree" -path "$tree/deps" -prune -o -name '*.obj' -path '*/CMakeFiles/*' -print0)
for library in libpng16.a libjpeg.a; do
    [ -f "$tree/deps/prefix/lib/$library" ] || { echo "check-no-avx.sh: no $library in $tree/deps/prefix/lib" >&2; exit 2; }
    files+=("$tree/deps/prefix/lib/$library")
done
[ ${#files[@]} -gt 2 ] || { echo "check-no-avx.sh: no object files in $tree" >&2; exit 2; }

# A VEX-encoded instruction: a mnemonic that begins with v, on xmm, ymm or zmm registers.
found=0
for file in "${files[@]}"; do
    hits=$("$objdump" -d --no-show-raw-insn "$file" | grep -E $'\tv[a-z0-9]+ .*%[xyz]mm' | head -n 3 || true)
    if [ -n "$hits" ]; then
        echo "AVX instructions in ${file#"$tree"/}:"
        echo "$hits"
        found=$((found + 1))
    fi
done
echo "${#files[@]} files read, $found with AVX instructions"
[ "$found" -eq 0 ]
