#!/usr/bin/env bash
# check-release-tests.sh <tree> [jobs]: builds every benchmark of a configured tree and checks that
# every test source compiles there. The sanitizer tree has compiled, linked and run the tests already;
# what a release configuration can refuse in them is refused by the compiler's front end, so the
# test sources the benchmarks do not need are only parsed and checked (-fsyntax-only), at about half
# the cost of an optimised compile. Their generated sources (moc, data) are built first.
set -euo pipefail
tree=$1
jobs=${2:-$(nproc)}

mapfile -t test_objects < <(ninja -C "$tree" -t targets all | sed -n 's#^\(tests/[^:]*\.o\): .*#\1#p')
# What each test object needs before it compiles, without the objects themselves.
mapfile -t before_objects < <(printf '%s\n' "${test_objects[@]}" |
    sed -n 's#.*/CMakeFiles/\([^/]*\)\.dir/.*#cmake_object_order_depends_target_\1#p' | sort -u)
ninja -C "$tree" -t targets all | grep -q '^zv_pch:' && before_objects+=(zv_pch)
cmake --build "$tree" -j"$jobs" --target zv_benchmarks -- "${before_objects[@]}"

# Test objects the benchmarks link were built whole just now.
built=$(mktemp)
ninja -C "$tree" -t inputs zv_benchmarks | grep '\.o$' | sort > "$built"
commands=$(mktemp)
printf '%s\n' "${test_objects[@]}" | sort | comm -23 - "$built" |
    xargs -r ninja -C "$tree" -t commands -s |
    sed -E -e 's#^(env [^ ]+ )?[^ ]*ccache ##' -e 's# -MD -MT [^ ]* -MF [^ ]*##' -e 's# -o [^ ]*\.o -c # -fsyntax-only #' > "$commands"
echo "Checking $(wc -l < "$commands") test sources in $tree"
cd "$tree"
xargs -d '\n' -n 1 -P "$jobs" sh -c 'eval "$1"' check < "$commands"
rm -f "$built" "$commands"
