#!/bin/sh
# Builds Korvantel and runs every test (Chromium installed too: the HTML page is opened in it).
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh --browser
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure -j"$(nproc)"
