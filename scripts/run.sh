#!/usr/bin/env bash
# Builds the programs and starts zelmar in the current directory.
set -euo pipefail
here=$(pwd)
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "$here"
exec "$top/build/bin/zelmar" "$@"
