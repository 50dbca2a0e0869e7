#!/usr/bin/env bash
# Checks that an unpacked archive carries the full licence texts of what its binaries are built
# with or link, in THIRD-PARTY-LICENCES.txt: for each licence, a line of its text (not of a
# reference to it), from the table below for the archive's kind.
#   check-licence-texts.sh <unpacked archive folder> <linux|windows>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <unpacked archive folder> <linux|windows>" >&2; exit 2; }
root=$1 kind=$2
file="$root/THIRD-PARTY-LICENCES.txt"
[ -f "$file" ] || { echo "FAIL: no THIRD-PARTY-LICENCES.txt in $root"; exit 1; }

# Kind (both, linux, windows) | the component and its licence | a line of the licence's text.
table="
both|JUCE's own notice|Raw Material Software
both|the VST3 SDK and fst: GPL-3.0's text|Version 3, 29 June 2007
both|SheenBidi: Apache-2.0's text|Version 2.0, January 2004
both|HarfBuzz: the Old MIT licence's text|license or royalty fees, to use, copy, modify, and distribute this
both|the LV2 headers: ISC's text|Permission to use, copy, modify, and/or distribute this software for any
linux|libsndfile, ALSA and JACK: LGPL-2.1's text|Version 2.1, February 1999
linux|FreeType: its licence|The FreeType Project LICENSE
linux|libX11: its notice|X Consortium
windows|FFTW: GPL-2.0's text|Version 2, June 1991
windows|FFTW: its notice|Matteo Frigo
windows|libpng: its licence|The PNG Reference Library is supplied \"AS IS\"
windows|libjpeg-turbo: the IJG licence|the Independent JPEG Group
windows|zlib: its licence|Jean-loup Gailly
windows|the MinGW-w64 run-time: ZPL-2.1|License: ZPL-2.1
windows|GCC's run-time libraries: their exception|GCC RUNTIME LIBRARY EXCEPTION
"
failures=0 checked=0
while IFS='|' read -r for what line; do
    [ -n "$for" ] && { [ "$for" = both ] || [ "$for" = "$kind" ]; } || continue
    checked=$((checked + 1))
    grep -qF -- "$line" "$file" || { echo "FAIL: $what is not in $file (no line with \"$line\")"; failures=$((failures + 1)); }
done <<<"$table"
if [ "$kind" = windows ] && grep -qv $'\r$' "$file"; then
    echo "FAIL: $file has line ends other than Windows' (CR LF)"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "ok: THIRD-PARTY-LICENCES.txt ($(wc -c <"$file") bytes) holds the $checked texts and notices asked for"
[ "$failures" -eq 0 ]
