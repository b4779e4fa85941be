#!/usr/bin/env bash
# Fails when a test run left a process behind: one whose program lies in the build tree, or one that
# carries the run's mark in its environment (ZV_TEST_RUN=<mark>, inherited by everything the run
# started, browsers included). Only such processes are looked at, and those found are ended.
# Usage: check-leftovers.sh <build tree> <mark>
set -u
tree=$(realpath "$1")
mark="ZV_TEST_RUN=$2"
find_left() {
    local proc pid exe
    for proc in /proc/[0-9]*; do
        pid=${proc#/proc/}
        [ "$pid" = $$ ] && continue
        exe=$(readlink "$proc/exe" 2>/dev/null) || continue
        if [[ "$exe" == "$tree"/* ]] || { tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "$mark"; }; then
            echo "$pid"
        fi
    done
}
# A child told to end at the run's end may take a moment to go.
for _ in $(seq 50); do
    left=$(find_left)
    [ -z "$left" ] && exit 0
    sleep 0.1
done
echo "error: the test run left these processes running:" >&2
for pid in $left; do
    echo "  $pid: $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | cut -c1-300)" >&2
done
for pid in $left; do
    kill -KILL "$pid" 2>/dev/null
done
exit 1
