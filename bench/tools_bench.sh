#!/usr/bin/env bash
# Side-by-side timing of zmfind and zmdeldir against find and rm on a tree of
# 100,000 files, zmdeldir's peak memory, and the copy engine against cp on a
# 1 GB file copied onto an existing one. Not part of the test command.
#   bash bench/tools_bench.sh [build-dir]     (default: build)
# COPY_MB sets the size of the copied file (default 1024, 0 leaves it out).
# The tree is made in $BENCH_DIR, by default /dev/shm when it exists: on a
# disk shared with other work, write-back of the copied trees dominates and
# makes any side-by-side figure noise. Both sides always run on the same
# fresh copy state, neither after a sync.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$top/build}" && pwd)/bin"
benchbin="$(cd "${1:-$top/build}" && pwd)/bench"
[ -x "$bin/zmfind" ] && [ -x "$bin/zmdeldir" ] || { echo "build zmfind and zmdeldir first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

base="${BENCH_DIR:-$([ -d /dev/shm ] && echo /dev/shm || echo /tmp)}"
work="$(mktemp -d "$base/zmbench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
printf '[C]\nroot = %s\n' "$work/c" > "$work/drives"
export ZMDRIVES="$work/drives"

# 1000 directories of 100 files in two levels; half the names end in .TXT.
python3 - "$work/c/tree" <<'PY'
import os, sys
root = sys.argv[1]
for a in range(20):
    for b in range(50):
        d = os.path.join(root, "a%02d" % a, "b%02d" % b)
        os.makedirs(d)
        for f in range(100):
            name = "f%03d.%s" % (f, "txt" if f % 2 else "dat")
            with open(os.path.join(d, name), "w") as fh:
                fh.write("x" * (f % 7))
PY
echo "tree: $(find "$work/c/tree" -type f | wc -l) files, $(find "$work/c/tree" -type d | wc -l) directories"

best() { # best wall time of three runs of the command, in seconds
    local b=""
    for _ in 1 2 3; do
        local s e t
        s=$(date +%s.%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s.%N)
        t=$(echo "$e - $s" | bc)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}

cd "$work/c"
f_ref=$(best find "$work/c/tree" -iname '*.txt' -ls)
f_zm=$(best "$bin/zmfind" 'C:*.TXT')
printf 'find -iname -ls   %8.3f s\nzmfind C:*.TXT    %8.3f s   ratio %.2f (target <= 2)\n' \
    "$f_ref" "$f_zm" "$(echo "$f_zm / $f_ref" | bc -l)"
"$bin/zmfind" 'C:*.TXT' | tail -1

# Deleting: each side on its own fresh copy, three rounds, best of each.
d_ref=""; d_zm=""
for round in 1 2 3; do
    cp -a "$work/c/tree" "$work/c/junk"
    s=$(date +%s.%N); rm -rf "$work/c/junk"; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$d_ref" ] || [ "$(echo "$t < $d_ref" | bc)" = 1 ]; then d_ref=$t; fi
    cp -a "$work/c/tree" "$work/c/junk"
    s=$(date +%s.%N)
    echo YES | /usr/bin/time -f '%M' -o "$work/mem" "$bin/zmdeldir" 'C:\JUNK' > "$work/deldir.out"
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$d_zm" ] || [ "$(echo "$t < $d_zm" | bc)" = 1 ]; then d_zm=$t; fi
    [ -e "$work/c/junk" ] && { echo "zmdeldir left the tree behind:"; tail -c 300 "$work/deldir.out"; exit 1; }
done
printf 'rm -rf            %8.3f s\nzmdeldir          %8.3f s   ratio %.2f (target <= 1.3)\n' \
    "$d_ref" "$d_zm" "$(echo "$d_zm / $d_ref" | bc -l)"
printf 'zmdeldir peak RSS %8d KB (target < 30720 KB)\n' "$(cat "$work/mem")"
head -c 400 "$work/deldir.out" | sed -n '2,5p'

# Copying a big file onto an existing one: cp rewrites the target in place,
# the copy engine writes a temporary beside it and renames it over. Each
# side starts from an existing target of the same size, page cache warm.
mb="${COPY_MB:-1024}"
if [ "$mb" -gt 0 ] && [ -x "$benchbin/bench_copy_file" ]; then
    head -c "$((mb * 1048576))" /dev/urandom > "$work/c/big.src"
    cp "$work/c/big.src" "$work/c/big.dst"
    c_ref=""; c_zm=""
    for round in 1 2 3; do
        s=$(date +%s.%N); cp "$work/c/big.src" "$work/c/big.dst"; e=$(date +%s.%N)
        t=$(echo "$e - $s" | bc)
        if [ -z "$c_ref" ] || [ "$(echo "$t < $c_ref" | bc)" = 1 ]; then c_ref=$t; fi
        s=$(date +%s.%N); "$benchbin/bench_copy_file" 'C:\BIG.SRC' 'C:\BIG.DST'; e=$(date +%s.%N)
        t=$(echo "$e - $s" | bc)
        if [ -z "$c_zm" ] || [ "$(echo "$t < $c_zm" | bc)" = 1 ]; then c_zm=$t; fi
        cmp -s "$work/c/big.src" "$work/c/big.dst" || { echo "the copy differs from its source"; exit 1; }
    done
    printf 'cp %5d MB        %8.3f s\ncopy engine       %8.3f s   ratio %.2f (target <= 1.05)\n' \
        "$mb" "$c_ref" "$c_zm" "$(echo "$c_zm / $c_ref" | bc -l)"
    rm -f "$work/c/big.src" "$work/c/big.dst"
fi
