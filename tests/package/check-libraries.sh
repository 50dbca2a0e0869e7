#!/usr/bin/env bash
# Checks the unpacked Linux package on this machine: every library its programs and plug-ins
# load is found (ldd), and the Debian packages holding them are exactly those its INSTALL.txt
# tells users to install.
#   check-libraries.sh <debian-packages script> <unpacked folder>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <debian-packages script> <unpacked folder>" >&2
    exit 2
fi
debian_packages=$1 folder=$2

found=$("$debian_packages" "$folder")
told=$(sed -n 's/^ *sudo apt install //p' "$folder/INSTALL.txt")
echo "libraries from: $found"
if [ "$found" != "$told" ]; then
    echo "FAIL: INSTALL.txt says to install \"$told\"" >&2
    exit 1
fi
echo "ok: INSTALL.txt names those packages"
