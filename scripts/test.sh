#!/usr/bin/env bash
# Builds everything and runs the whole test suite; ends with CTest's summary.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" --test
"$top/scripts/build.sh" --tests
cd "$top/build"
# Terminal tests wait on real tmux sessions: one that loses a race with a
# loaded machine gets a second run; a real failure fails both.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@"
