#!/usr/bin/env bash
# Runs the whole ctest of a built tree while busy loops hold the cores it runs on: one busy loop per
# core besides the ctest jobs, so that every test meets a machine as busy as a loaded one.
#
#   bash scripts/test-loaded.sh <build tree> [core list] [ctest arguments...]
#
# The core list ("10-14", "0,1") holds the busy loops and ctest to those cores (taskset); without
# it they share the whole machine. ZV_LOADED_JOBS sets the ctest jobs (default: the number of cores),
# ZV_LOADED_MAX_S bounds the busy loops (default 3 hours). Prints the wall time and the load at the end;
# fails where ctest fails or a process of the run is left (scripts/check-leftovers.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ ! -f "$1/CTestTestfile.cmake" ]; then
    echo "usage: $0 <built tree> [core list] [ctest arguments...]" >&2
    exit 2
fi
tree=$1
shift
cores=
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9][0-9,-]*$ ]]; then
    cores=$1
    shift
fi

# The number of cores in a list such as "0,2-4".
count_cores() {
    local total=0 part
    IFS=, read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then
            total=$((total + ${part#*-} - ${part%-*} + 1))
        else
            total=$((total + 1))
        fi
    done
    echo "$total"
}

held=()
if [ -n "$cores" ]; then
    count=$(count_cores "$cores")
    held=(taskset -c "$cores")
else
    count=$(nproc)
fi
jobs=${ZV_LOADED_JOBS:-$count}
max_s=${ZV_LOADED_MAX_S:-10800}

loops=()
stop_loops() {
    local pid
    for pid in "${loops[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${loops[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    loops=()
}
trap stop_loops EXIT INT TERM
for _ in $(seq "$count"); do
    "${held[@]}" timeout "$max_s" sh -c 'while :; do :; done' &
    loops+=("$!")
done

export QT_QPA_PLATFORM=offscreen
mark="loaded-$(basename "$tree")-$$-$(date +%s%N)"
echo "Loaded run of $tree: $count busy loops and $jobs ctest jobs${cores:+ on cores $cores}"
start=$(date +%s)
status=0
ZV_TEST_RUN=$mark "${held[@]}" ctest --test-dir "$tree" --output-on-failure -j"$jobs" --timeout 1200 "$@" ||
    status=$?
load=$(cut -d' ' -f1-3 /proc/loadavg)
stop_loops
bash scripts/check-leftovers.sh "$tree" "$mark" || status=1
wall=$(($(date +%s) - start))
echo "Loaded run: $((wall / 60)) min $((wall % 60)) s wall, load $load at its end, status $status"
exit "$status"
