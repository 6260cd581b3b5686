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
"$top/scripts/build.sh"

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
    chown -R "$user:" "$stage"
    chmod 0755 "$stage"
    echo "== as user $user: file-system and program tests =="
    areas="dos deldir fileops backup config find core"
    # As with CTest below, a program that fails gets a second run.
    printf '%s\n' $areas | xargs -P "$jobs" -I{} sh -c '
        log="$1/{}.log"
        run() {
            runuser -u "$2" -- env HOME="$(getent passwd "$2" | cut -d: -f6)" \
                ZM_BIN_DIR="$1/bin" TMPDIR=/tmp "$1/bin/test_{}" --gtest_brief=1 > "$log" 2>&1
        }
        if run "$@" || run "$@"; then
            echo "   {}: passed"
        else
            echo "   {}: FAILED"; cat "$log"; exit 1
        fi' _ "$stage" "$user" || user_failed=1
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
