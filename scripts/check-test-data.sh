#!/usr/bin/env bash
# Fails when a test or benchmark program of a configured build tree does not depend on the
# installation data it reads at run time (the cipher table and keys, the personal database's seed),
# so that one built on its own would start without them. Usage: check-test-data.sh <build tree>
set -euo pipefail
build=${1:?build tree}
cd "$(dirname "$0")/.."
root=$PWD
mapfile -t programs < <(ninja -C "$build" -t targets all | sed -n 's#^\(\(tests\|bench\)/bin/[^:]*\): CXX_EXECUTABLE_LINKER.*#\1#p')
[ ${#programs[@]} -gt 0 ] || { echo "no test programs found in $build"; exit 1; }
missing=0
for program in "${programs[@]}"; do
    inputs=$(ninja -C "$build" -t inputs "$program")
    for data in resources/cipher/zv_enabled.txt resources/pdb/db.zvset; do
        if ! grep -qx "$root/$data" <<<"$inputs"; then
            echo "$program does not depend on $data"
            missing=1
        fi
    done
done
exit $missing
