#!/bin/sh
# Builds Korvantel and starts it.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target k_vantel
exec ./build/k_vantel "$@"
