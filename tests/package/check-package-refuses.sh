#!/usr/bin/env bash
# scripts/package refuses what would make a release whose sources are not its binaries' own: a
# work tree with changes git has not committed (a changed file, a new one), and build folders built
# from another commit or not saying what from. Each refusal names what is wrong. Run on a small
# repository of its own holding the two scripts, so that no build is needed.
#   check-package-refuses.sh <scripts/package> <scripts/source-state>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <scripts/package> <scripts/source-state>" >&2
    exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
repo="$scratch/a clone"
mkdir -p "$repo/scripts"
cp "$1" "$repo/scripts/package"
cp "$2" "$repo/scripts/source-state"
cd "$repo"
echo 'project (QuorlixDravlin VERSION 1.0.0)' >CMakeLists.txt
printf '/build*/\n/dist/\n' >.gitignore
export GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@localhost GIT_COMMITTER_NAME=check GIT_COMMITTER_EMAIL=check@localhost
git init -q . && git add -A && git commit -q -m first
mkdir build
scripts/source-state record build
export SKIP_BUILD=1 SKIP_WINDOWS=1

failures=0
# Runs scripts/package and checks that it refuses, saying PATTERN, or (for "") that it does not.
#   expect <what> <pattern or "">
expect() {
    local what=$1 pattern=$2 output status=0
    output=$(scripts/package 2>&1) || status=$?
    if [ -z "$pattern" ]; then
        if grep -qE "not committed|built from|does not say" <<<"$output"; then
            echo "FAIL: $what: refused: $output"
            failures=$((failures + 1))
        else
            echo "ok: $what: not refused for its sources"
        fi
    elif [ "$status" -ne 0 ] && grep -qE "$pattern" <<<"$output"; then
        echo "ok: $what: refused ($(grep -E "$pattern" <<<"$output" | head -1))"
    else
        echo "FAIL: $what: expected a refusal saying /$pattern/, got status $status: $output"
        failures=$((failures + 1))
    fi
}

expect "a clean tree and a build of its commit" ""
echo "changed" >>CMakeLists.txt
expect "a changed file" "changes that are not committed \(CMakeLists.txt\)"
ALLOW_UNCOMMITTED=1 expect "a changed file, allowed, with a build of the commit alone" "build was built from commit [0-9a-f]+, not from the work tree's commit [0-9a-f]+ and uncommitted changes"
git checkout -q CMakeLists.txt
echo "new" >notes.txt
expect "a new file git does not track" "not committed \(notes.txt\)"
git add notes.txt && git commit -q -m second
expect "a build of the commit before" "build was built from commit $(git rev-parse HEAD~1), not from the work tree's commit $(git rev-parse HEAD)"
rm build/source-state
expect "a build that does not say what it was built from" "build does not say which sources"
scripts/source-state record build
expect "the same build, recorded again at the new commit" ""

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
