# Sourced by the package makers (make-installer.sh, make-deb.sh). Their slowest step, compressing,
# gives the same bytes for the same input, so what it made is kept in the user's cache folder, keyed
# by all of that input, and the same input later takes the kept file instead, as ccache takes an
# object file. DRAVLIN_PACKAGE_CACHE names another folder; set empty, nothing is kept or taken.
#   tree_fingerprint FOLDER    prints every entry below FOLDER with its type, mode, time and
#                              bytes' hash, in a fixed order: the input a key is made from
#   reuse_output KEY OUTPUT    copies the file kept for KEY to OUTPUT; fails when there is none
#   keep_output KEY FILE       keeps FILE for KEY, and only the newest few of its kind
# KEY is a hash and an extension (abc123.deb).

package_cache=${DRAVLIN_PACKAGE_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/quorlix-dravlin/packages}

# A hash of the standard input, for a key.
output_key() {
    sha256sum | cut -c1-32
}

tree_fingerprint() {
    (cd "$1" && find . -printf '%P %y %m %T@ %l\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

reuse_output() {
    [ -n "$package_cache" ] && [ -f "$package_cache/$1" ] && cp "$package_cache/$1" "$2"
}

keep_output() {
    [ -n "$package_cache" ] && mkdir -p "$package_cache" 2>/dev/null || return 0
    # Written whole before it is named, so that a run beside this one never takes half of it.
    if cp "$2" "$package_cache/.$1.partial" 2>/dev/null; then
        mv -f "$package_cache/.$1.partial" "$package_cache/$1"
        ls -t "$package_cache"/*."${1##*.}" 2>/dev/null | tail -n +5 | xargs -r rm -f
    fi
    return 0
}
