#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite through ctest; then runs each fuzz target
# for a short, bounded time when clang is present. ZV_QUICK=1 skips the fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check-format.sh
# The browser test drives Debian's chromium through playwright-core and Debian's firefox-esr through
# puppeteer-core, both from the lock file; no browser is downloaded.
if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/puppeteer-core ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
fi

jobs=$(nproc)
# Paths inside the tree become relative, so that clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD"
build=${ZV_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON
cmake --build "$build" -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600

if [ "${ZV_QUICK:-0}" != 1 ] && command -v clang++ >/dev/null; then
    fuzz=${build}-fuzz
    CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_FUZZ=ON -DZV_TESTS=OFF -DZV_BENCH=OFF
    cmake --build "$fuzz" -j"$jobs" --target zv_fuzzers
    shopt -s nullglob
    for target in "$fuzz"/fuzz/bin/*; do
        name=$(basename "$target")
        corpus=$(mktemp -d)
        [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
        echo "Fuzzing $name for ${ZV_FUZZ_SECONDS:-20} s"
        ASAN_OPTIONS=detect_leaks=0 "$target" -max_total_time="${ZV_FUZZ_SECONDS:-20}" -rss_limit_mb=4096 \
            -print_final_stats=0 "$corpus" > "$fuzz/$name.log" 2>&1 || { tail -50 "$fuzz/$name.log"; exit 1; }
        rm -rf "$corpus"
    done
fi
