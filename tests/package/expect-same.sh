# Sourced by the package checks: check <found> <expected> <what> prints "ok: <what>", or the two
# texts line by line and counts a failure in $failures.
failures=0
check() {
    if [ "$1" = "$2" ]; then
        echo "ok: $3"
    else
        echo "FAIL: $3: expected"
        sed 's/^/    /' <<<"$2"
        echo "  found"
        sed 's/^/    /' <<<"$1"
        failures=$((failures + 1))
    fi
}
