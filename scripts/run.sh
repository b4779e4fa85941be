#!/usr/bin/env bash
# Installs what is missing, builds the client and the build program, and starts the editor on the
# personal database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=OFF -DZV_BENCH=OFF
cmake --build build -j"$(nproc)"
exec build/bin/zv4editor "$@"
