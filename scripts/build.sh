#!/usr/bin/env bash
# Configures and builds the programs into build/ (build/bin, their helpers in
# build/libexec/zelmar). With --tests, the tests and benchmarks too; a build
# tree once set up with them keeps building them.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
if [ "${1:-}" = "--tests" ]; then
    options+=(-DZM_BUILD_TESTS=ON)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)"
