#!/usr/bin/env bash
# Checks the Debian package's Depends against its unpacked files: it names exactly the packages
# holding the libraries the programs and plug-ins link directly (their ELF NEEDED entries, found
# where ldd finds them, owned as dpkg-query says), each with a version, and those holding the
# libraries JUCE opens at run time that the list of them marks "depends"; and apt accepts the
# package on this machine (a simulated install resolves every dependency).
#   deb-depends.sh <package .deb> <unpacked root> <list of the libraries opened at run time>
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <package .deb> <unpacked root> <opened-libraries.txt>" >&2
    exit 2
fi
deb=$1 root=$2 opened=$3
failures=0

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

# Each library a file needs directly, by the path ldd resolves its name to (the dynamic loader's
# line has no "=>").
declare -A libraries=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    listing=$(ldd "$file")
    while read -r needed; do
        path=$(awk -v n="$needed" '$1 == n && $2 == "=>" { print $3; exit }
            $1 ~ /^\// && substr($1, length($1) - length(n)) == "/" n { print $1; exit }' <<<"$listing")
        if [[ "$path" != /* ]]; then
            echo "FAIL: ${file#"$root"/} needs $needed, which ldd does not find"
            failures=$((failures + 1))
            continue
        fi
        libraries[$path]=1
    done < <(readelf -dW "$file" | sed -n 's/^.*(NEEDED).*\[\(.*\)\]$/\1/p')
done < <(find "$root" -type f -print0)

# Debian 12 merges /lib into /usr/lib, and dpkg knows each file by the path its package shipped
# it at: both are asked for, in one call.
other_path() {
    case "$1" in
        /usr/*) echo "${1#/usr}" ;;
        *) echo "/usr$1" ;;
    esac
}
# The libraries opened at run time that the package depends on, where this machine's loader finds
# them; they need no version (nothing links their symbols).
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cache=$(ldconfig -p 2>/dev/null || /sbin/ldconfig -p)
declare -A opened_libraries=()
while read -r name need; do
    [ "$need" = depends ] || continue
    path=$(awk -v n="$name" -v m="/$multiarch/" '$1 == n && index($NF, m) { print $NF; exit }' <<<"$cache")
    if [ -z "$path" ]; then
        echo "FAIL: this machine has no $name, which JUCE opens"
        failures=$((failures + 1))
        continue
    fi
    opened_libraries[$path]=1
done < <(grep -v '^#' "$opened")
paths=()
for library in "${!libraries[@]}" "${!opened_libraries[@]}"; do
    paths+=("$library" "$(other_path "$library")")
done
search=$(dpkg-query --search "${paths[@]}" 2>/dev/null || true)
declare -A owners=() unversioned=()
for library in "${!libraries[@]}" "${!opened_libraries[@]}"; do
    owner=$(awk -v a="$library" -v b="$(other_path "$library")" '{ path = $0; sub(/^[^:]*(:[^:]*)?: /, "", path) }
        path == a || path == b { sub(/: .*$/, ""); print; exit }' <<<"$search")
    if [ -z "$owner" ]; then
        echo "FAIL: no Debian package holds $library"
        failures=$((failures + 1))
        continue
    fi
    owners[${owner%%:*}]=1
    [ -z "${opened_libraries[$library]:-}" ] || unversioned[${owner%%:*}]=1
done

expected=$(printf '%s\n' "${!owners[@]}" | LC_ALL=C sort)
named=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *([^ ]+).*$/\1/' | LC_ALL=C sort)
if [ "$named" = "$expected" ]; then
    echo "ok: Depends names exactly the packages of the libraries linked and opened:" $expected
else
    echo "FAIL: Depends names"
    diff <(echo "$named") <(echo "$expected") | sed -n 's/^</    only in Depends:/p; s/^>/    missing from Depends:/p'
    failures=$((failures + 1))
fi
without_version=$(tr ',' '\n' <<<"$depends" | grep -v '(>= ' | sed 's/^ *//' || true)
for package in "${!unversioned[@]}"; do
    without_version=$(grep -vx "$package" <<<"$without_version" || true)
done
if [ -z "$without_version" ]; then
    echo "ok: each linked one with the lowest version its symbols need"
else
    echo "FAIL: no version for:" $without_version
    failures=$((failures + 1))
fi

# apt reads the package as `apt install ./file.deb` would, and installs nothing.
if output=$(apt-get install --simulate --no-install-recommends "$(realpath "$deb")" 2>&1) \
    && grep -q '^Inst quorlix-dravlin ' <<<"$output"; then
    echo "ok: apt would install it:"
    grep -E '^(Inst|Conf) ' <<<"$output" | sed 's/^/    /'
else
    echo "$output"
    echo "FAIL: apt would not install it"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
