# The checks' common part, for check-installer.sh here and check-installer-in-windows.sh in the
# emulated machine: sourced by both, which set beforehand
#   wine        the Wine loader the checks run Windows programs with
#   scratch     a folder for the checks' own files
#   drive_c     the prefix's C: drive
#   product, key, vst3_bundle   the product's name, its uninstall entry and the VST3 bundle's folder
# and WINEPREFIX, whose Wine server is kept running (wineserver -p).
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
ok() {
    echo "ok: $*"
}
seconds() {
    echo $((SECONDS - $1))
}
# A path inside the prefix as Windows shows it (with forward slashes).
shown() {
    echo "C:${1#"$drive_c"}"
}

# The Windows programs of this prefix running now, but Wine's own services (under C:\windows) and
# our host holding a module (hold), one a line. (Wine shows a program's command line as Windows
# names it: the shells and tools of the check, whatever their environment, are not among them.)
programs_running() {
    local file command
    for file in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
        command=$({ tr '\0' ' ' <"${file%/environ}/cmdline"; } 2>/dev/null) || continue
        case "$command" in
            [Cc]:\\windows\\* | *dravlin-wintest.exe\ hold\ *) ;;
            [A-Za-z]:\\*) echo "$command" ;;
        esac
    done
}

# Waits until no program of this prefix runs but Wine's own services: an uninstaller started
# without _?= runs on from a copy of itself once the command that started it has returned.
settle() {
    local waited=0
    while :; do
        [ -n "$(programs_running)" ] || return 0
        if [ "$waited" -ge 1200 ]; then
            fail "a program of the prefix still runs after 120 s"
            return 0
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}

# Runs a Windows program and waits for every process it started; its exit status is the
# program's own.
run() {
    local status=0
    "$wine" "$@" >"$scratch/run.log" 2>&1 || status=$?
    settle
    return "$status"
}

# Runs the Windows command line LINE as Windows hands it to a program, unquoted as written (Wine
# would quote an argument with spaces, and NSIS takes /D= and _?= only unquoted), through a batch
# file, which waits for the program; sets $status to the program's exit code, whole (Wine's own
# exit status keeps only its low 8 bits: 3010 would be 194).
#   run_line <line>
run_line() {
    printf '@%s\r\n@echo status=%%errorlevel%%\r\n' "$1" >"$drive_c/run-line.bat"
    "$wine" cmd /c 'C:\run-line.bat' >"$scratch/run.log" 2>&1 || true
    status=$(tr -d '\r' <"$scratch/run.log" | sed -n 's/^status=//p' | tail -1)
    rm -f "$drive_c/run-line.bat"
}

# Runs the installer's command line ARGS... under Wine, and says whether WHAT succeeded and in
# how long.
#   expect_run <what> <args>...
expect_run() {
    local what=$1 started=$SECONDS
    shift
    if run "$@"; then
        ok "$what succeeded ($(seconds "$started") s)"
    else
        fail "$what failed: $(cat "$scratch/run.log")"
    fi
}

# The value NAME of the uninstall entry, as reg.exe prints it ("" when there is none). reg.exe is
# asked up to three times: on a busy machine it can fail to reach the Wine server, which would end
# the check with no word (seen once on two cores, beside the emulated machine's start).
entry_value() {
    local output attempt
    for attempt in 1 2 3; do
        if output=$("$wine" reg query "$key" /v "$1" 2>/dev/null); then
            tr -d '\r' <<<"$output" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
            return 0
        fi
        [ "$attempt" = 3 ] || sleep 1
    done
}

# Runs our host's CHECK (vst2, vst3) with LOADER on the installed MODULE (a Windows path).
#   check_installed_module <loader> <host.exe> <check> <module>
check_installed_module() {
    local started=$SECONDS
    if "$1" "$2" "$3" "$4" >"$scratch/host.log" 2>&1; then
        ok "the host's $3 check passes on the installed module ($(seconds "$started") s)"
    else
        fail "the host's $3 check fails on the installed module $4:"
        grep -v '^ok:' "$scratch/host.log" | sed 's/^/    /'
    fi
    settle
}

# Compares the installed files with the unpacked zip's, each by name under its folder.
check_same() {
    local from=$1 to=$2 what=$3 file missing=0
    while IFS= read -r file; do
        if [ ! -f "$to/$file" ]; then
            fail "$what: no $(shown "$to/$file")"
            missing=1
        elif ! cmp -s "$from/$file" "$to/$file"; then
            fail "$what: $(shown "$to/$file") differs from $from/$file"
            missing=1
        fi
    done < <(cd "$from" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [ "$missing" = 1 ] || ok "$what: $(cd "$from" && find . -type f | wc -l) file(s) in place, identical to the zip's"
}

# Checks that the files under FOLDER are exactly those listed (one a line, paths under FOLDER);
# an empty list: FOLDER is gone.
check_left() {
    local folder=$1 expected=$2 what=$3 found
    if [ -z "$expected" ]; then
        if [ -e "$folder" ]; then
            fail "$what: $(shown "$folder") is still there, holding: $(cd "$folder" && find . -mindepth 1 | tr '\n' ' ')"
        else
            ok "$what: $(shown "$folder") is gone"
        fi
        return
    fi
    found=$(cd "$folder" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) || true
    if [ "$found" = "$expected" ]; then
        ok "$what: $(shown "$folder") holds only $(tr '\n' ' ' <<<"$expected")"
    else
        fail "$what: $(shown "$folder") holds [$(tr '\n' ' ' <<<"$found")], expected [$(tr '\n' ' ' <<<"$expected")]"
    fi
}

# Runs the entry's quiet uninstall command as a deployment tool does, and checks that it returned
# only when the uninstall was done, with the status EXPECTED (default 0): no program of ours still
# running but the copy of the uninstaller that removes the uninstaller's own file once it has
# ended (/FINISH=), the VST3 bundle gone (3010: left for the restart). Then waits for that copy.
#   uninstall [expected status]
uninstall() {
    local quiet expected=${1:-0} running
    quiet=$(entry_value QuietUninstallString)
    if [[ ! "$quiet" =~ ^\"[^\"]+\"\ /S\ _\?=.+$ ]]; then
        fail "the quiet uninstall command '$quiet' is not a quoted program, /S and _?=<folder>"
        return
    fi
    start=$SECONDS
    run_line "$quiet"
    running=$(programs_running | grep -v ' /FINISH=' || true)
    if [ "$status" = "$expected" ]; then
        ok "the quiet uninstall command ended with $status ($(seconds "$start") s)"
    else
        fail "the quiet uninstall command $quiet ended with $status, expected $expected: $(cat "$scratch/run.log")"
    fi
    [ -z "$running" ] && ok "the quiet uninstall command returned once no program of ours ran" \
        || fail "the quiet uninstall command returned while $running still ran"
    [ "$expected" = 3010 ] || [ ! -e "$vst3_bundle" ] \
        && ok "the VST3 bundle was gone when the quiet uninstall command returned" \
        || fail "the quiet uninstall command returned before the VST3 bundle was removed"
    settle
}

# Nothing of ours left anywhere: no file or folder named after the product, no registry key.
check_nothing_left() {
    local what=$1 found
    found=$(cd "$drive_c" && find . -iname "*$product*" ! -path './users/*/Temp/*' | head -5)
    [ -z "$found" ] && ok "$what: no file or folder named $product left" \
        || fail "$what: left behind: $(tr '\n' ' ' <<<"$found")"
    if "$wine" reg query "$key" >/dev/null 2>&1 || "$wine" reg query "$key" /reg:32 >/dev/null 2>&1; then
        fail "$what: the uninstall entry $key is still there"
    else
        ok "$what: the uninstall entry is gone"
    fi
    # The registry as Wine keeps it on disk: no other key or value names the product. The server
    # writes it when it stops (not where other checks share the server: registry_on_disk=no).
    if [ "${registry_on_disk:-yes}" = yes ]; then
        wineserver -k
        wineserver --wait
        found=$(grep -il "$product" "$WINEPREFIX"/*.reg || true)
        [ -z "$found" ] && ok "$what: the registry names $product nowhere" \
            || fail "$what: the registry still names $product in $(tr '\n' ' ' <<<"$found")"
        wineserver -p
    fi
}

