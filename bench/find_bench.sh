#!/usr/bin/env bash
# ZMFIND side by side with `find ROOT -iname PATTERN -ls` on a tree of
# 100,000 files, for selective patterns and for *.*. Not part of the test
# command.
#   bash bench/find_bench.sh [build-dir] [rounds]    (default: build, 5)
# The tree is made in $BENCH_DIR, by default /dev/shm when it exists. Each
# round runs both sides one after the other; the medians are compared.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$top/build}" && pwd)/bin"
rounds="${2:-5}"
[ -x "$bin/zmfind" ] || { echo "build zmfind first" >&2; exit 1; }

base="${BENCH_DIR:-$([ -d /dev/shm ] && echo /dev/shm || echo /tmp)}"
work="$(mktemp -d "$base/zmfind.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
printf '[C]\nroot = %s\n' "$work/c" > "$work/drives"
export ZMDRIVES="$work/drives"

# 1,000 directories of 100 files in two levels: numbered names in three
# extensions, and a share of long names that get generated aliases.
python3 - "$work/c/tree" <<'PY'
import os, sys
root = sys.argv[1]
n = 0
for a in range(20):
    for b in range(50):
        d = os.path.join(root, "a%02d" % a, "b%02d" % b)
        os.makedirs(d)
        for f in range(100):
            ext = ("txt", "log", "dat", "txt")[f % 4]
            name = "f%06d.%s" % (n, ext) if f % 5 else "Long file name %d.%s" % (n, ext)
            with open(os.path.join(d, name), "w") as fh:
                fh.write("x" * (f % 7))
            n += 1
PY
echo "tree: $(find "$work/c/tree" -type f | wc -l) files, $(find "$work/c/tree" -type d | wc -l) directories"

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cd "$work/c"
printf '\n%-14s %10s %10s %7s %9s %9s\n' "pattern" "zmfind ms" "find ms" "ratio" "zm found" "find found"
for pat in 'F0000??.TXT' '*.LOG' '*.*'; do
    zm=(); fd=()
    for _ in $(seq "$rounds"); do
        s=$(now); "$bin/zmfind" "C:$pat" > "$work/zm.out"; e=$(now); zm+=($(((e - s) / 1000)))
        s=$(now); find "$work/c" -iname "$pat" -ls > "$work/find.out"; e=$(now); fd+=($(((e - s) / 1000)))
    done
    z=$(printf '%s\n' "${zm[@]}" | median); f=$(printf '%s\n' "${fd[@]}" | median)
    printf '%-14s %10.1f %10.1f %6.2fx %9s %9s\n' "$pat" "$(echo "$z / 1000" | bc -l)" \
        "$(echo "$f / 1000" | bc -l)" "$(echo "$z / $f" | bc -l)" \
        "$(grep -c ' C:.' "$work/zm.out" || true)" "$(wc -l < "$work/find.out")"
done
