#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite through ctest; then runs each fuzz target
# for a short, bounded time when clang is present. ZV_QUICK=1 skips the fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check-format.sh
python3 scripts/check-includes.py .
# The browser tests drive Debian's chromium through playwright-core and Debian's firefox-esr through
# puppeteer-core, both from the lock file; no browser is downloaded. Here they must run: without the
# modules they fail instead of skipping.
if ! node -e "require.resolve('playwright-core'); require.resolve('puppeteer-core')" >/dev/null 2>&1; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
export ZV_REQUIRE_BROWSER=1

jobs=$(nproc)
# ctest runs half as many jobs again: a test waits for its children, sockets and disk for about a third
# of its time (the suite used 0.7 of a core per job), and a busy run is one its tests must pass anyway.
test_jobs=$(((jobs * 3 + 1) / 2))
# Paths inside the tree become relative, and the debug information does not name the build folder,
# so that clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
build=${ZV_TEST_BUILD_DIR:-build-test}
# The benchmarks are built once, in the release tree below, and their smoke runs go from there.
# The sanitizer and fuzz trees keep only the line tables of the debug information (-g1): a
# sanitizer's or a fuzz target's report reads no more, and the rest is about a sixth of each compile
# and half of each object that the links read and compress.
debug_flags=-DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$debug_flags" -DZV_SANITIZE=ON -DZV_BENCH=OFF
bash scripts/check-test-data.sh "$build"
cmake --build "$build" -j"$jobs"
export QT_QPA_PLATFORM=offscreen
# Every process a ctest run starts carries its mark; afterwards none of them, and no program of the
# tree, may still run (scripts/check-leftovers.sh ends them and fails the run).
run_ctest() {
    local tree=$1 mark
    shift
    mark="$(basename "$tree")-$$-$(date +%s%N)"
    local status=0
    ZV_TEST_RUN=$mark ctest --test-dir "$tree" --output-on-failure -j"$test_jobs" --timeout 600 "$@" || status=$?
    bash scripts/check-leftovers.sh "$tree" "$mark" || status=1
    return "$status"
}
run_ctest "$build"

# A release build with the tests on catches what only optimised builds refuse (NDEBUG, QT_NO_DEBUG);
# its benchmarks are built and run once on their smallest sizes.
release=${build}-release
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=ON -DZV_BENCH=ON
bash scripts/check-release-tests.sh "$release" "$jobs"
run_ctest "$release" -L bench

if [ "${ZV_QUICK:-0}" != 1 ] && command -v clang++ >/dev/null; then
    fuzz=${build}-fuzz
    CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$debug_flags" -DZV_FUZZ=ON -DZV_TESTS=OFF -DZV_BENCH=OFF
    cmake --build "$fuzz" -j"$jobs" --target zv_fuzzers
    # Each target fuzzes for its own bounded time in a process of its own, one per job: the runs go
    # side by side, the longest first, and a failing one fails the run once the others have ended.
    fuzz_one() {
        local target=$1 name corpus seconds status=0
        name=$(basename "$target")
        corpus=$(mktemp -d)
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
        seconds=${ZV_FUZZ_SECONDS:-20}
        # A whole build per input: three times the time tries about a thousand of them.
        [ "$name" = fuzz_build_start ] && seconds=$((seconds * 3))
        echo "Fuzzing $name for $seconds s"
        ASAN_OPTIONS=detect_leaks=0 "$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
            -print_final_stats=0 "$corpus" > "$fuzz/$name.log" 2>&1 || status=$?
        rm -rf "$corpus"
        if [ "$status" != 0 ]; then
            echo "$name failed ($status):"
            tail -50 "$fuzz/$name.log"
        fi
        return "$status"
    }
    shopt -s nullglob
    targets=()
    for target in "$fuzz"/fuzz/bin/*; do
        if [ "$(basename "$target")" = fuzz_build_start ]; then
            targets=("$target" "${targets[@]}")
        else
            targets+=("$target")
        fi
    done
    running=0 fuzz_failed=0
    for target in "${targets[@]}"; do
        if [ "$running" -ge "$jobs" ]; then
            wait -n || fuzz_failed=1
            running=$((running - 1))
            [ "$fuzz_failed" = 0 ] || break
        fi
        fuzz_one "$target" &
        running=$((running + 1))
    done
    while [ "$running" -gt 0 ]; do
        wait -n || fuzz_failed=1
        running=$((running - 1))
    done
    [ "$fuzz_failed" = 0 ] || exit 1
fi

# The processor time of the whole run, children included, and the least a two-core machine takes
# for it (README, "Tests"). Said, never a reason to fail: it rises with the machine's load, and CI's own
# time limit is the guard.
times_file=$(mktemp)
times > "$times_file" # in this shell: a command substitution would count only its own children
read -r child_user child_sys < <(tail -1 "$times_file")
rm -f "$times_file"
cpu_seconds=$(awk -v u="$child_user" -v s="$child_sys" 'function sec(t, m) { split(t, m, "m"); sub("s", "", m[2]); return m[1] * 60 + m[2] } BEGIN { printf "%d", sec(u) + sec(s) }')
echo "Processor time of this run: $((cpu_seconds / 60)) min; on two cores at least $((cpu_seconds / 120)) min"
