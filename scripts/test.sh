#!/usr/bin/env bash
# Builds everything and runs the whole test suite; ends with CTest's summary.
#
# Started as root (as CI does), the file-system and program tests also run
# as an ordinary user first: root passes every permission check, and would
# hide what an ordinary user meets (read-only files, directories that
# cannot be entered or read). The user is made once and kept
# (ZM_TEST_USER, default zmtest); ZM_TEST_USER=none leaves that pass out.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" --test
"$top/scripts/build.sh" --tests

jobs="$(nproc)"
user_failed=0
user="${ZM_TEST_USER:-zmtest}"
if [ "$(id -u)" = 0 ] && [ "$user" != none ]; then
    if ! id -u "$user" >/dev/null 2>&1; then
        useradd --system --user-group --create-home --shell /bin/sh "$user"
    fi
    # The build may lie where the user cannot reach (/root): the programs
    # and test programs are copied to a place of its own.
    stage="$(mktemp -d /tmp/zmuser.XXXXXX)"
    trap 'rm -rf "$stage"' EXIT
    cp -a "$top/build/bin" "$stage/bin"
    cp -a "$top/build/libexec" "$stage/libexec"
    chown -R "$user:" "$stage"
    chmod 0755 "$stage"
    echo "== as user $user: file-system and program tests =="
    areas="dos deldir fileops backup config find core"
    # As CTest below runs each test on its own, with a second run for one
    # that fails: a test that fails in the whole program runs again alone.
    printf '%s\n' $areas | xargs -P "$jobs" -I{} sh -c '
        log="$1/{}.log"
        run() {
            runuser -u "$2" -- env HOME="$(getent passwd "$2" | cut -d: -f6)" \
                ZM_BIN_DIR="$1/bin" TMPDIR=/tmp "$1/bin/test_{}" --gtest_brief=1 "$3"
        }
        if run "$1" "$2" "--gtest_filter=*" > "$log" 2>&1; then
            echo "   {}: passed"; exit 0
        fi
        failed=$(sed -n "s/^\[  FAILED  \] \([^ ]*\) (.*/\1/p" "$log")
        # A program that ended without naming a failed test (a crash) failed.
        [ -n "$failed" ] || { echo "   {}: FAILED"; cat "$log"; exit 1; }
        for t in $failed; do
            if ! run "$1" "$2" "--gtest_filter=$t" > "$log.again" 2>&1 &&
               ! run "$1" "$2" "--gtest_filter=$t" > "$log.again" 2>&1; then
                echo "   {}: FAILED"; cat "$log.again"; exit 1
            fi
        done
        echo "   {}: passed"' _ "$stage" "$user" || user_failed=1
fi

cd "$top/build"
# Terminal tests wait on real tmux sessions: one that loses a race with a
# loaded machine gets a second run; a real failure fails both.
rc=0
ctest --output-on-failure -j"$jobs" --repeat until-pass:2 "$@" || rc=$?
if [ "$user_failed" != 0 ]; then
    echo "Tests run as user $user failed (see above)." >&2
    [ "$rc" != 0 ] || rc=1
fi
exit "$rc"
