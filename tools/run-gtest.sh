#!/usr/bin/env bash
# Runs one GoogleTest program under Wine and passes its exit code on:
#   run-gtest.sh <prefix> <program.exe> [arguments...]
# The 32-bit emulator now and then ends a process in the middle of a run for no fault
# of the program (docs/building.md). There, a run that stops before GoogleTest's
# closing summary, or is ended by a signal after it, is reported as such and run once
# more; a second such end fails the test. On a machine that runs 32-bit code natively
# such an end is a fault of the program and fails at once. Test failures are never run
# again.
set -u
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

run() {
    "$here/wine-run.sh" "$@" >"$log" 2>&1
    rc=$?
    cat "$log"
}

finished() { ((rc < 128)) && grep -q '^\[==========\] [0-9]* tests\? from .* ran\.' "$log"; }

# The tests contact nothing but the loopback: no proxy of the machine may carry their
# requests elsewhere (the system's internet library reads these variables under Wine).
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY

export KR_EXECUTION_MODE=${KR_EXECUTION_MODE:-$("$here/execution-mode.sh")}
case $KR_EXECUTION_MODE in
native | emulated) ;;
*)
    echo "run-gtest.sh: KR_EXECUTION_MODE must be native or emulated, not '$KR_EXECUTION_MODE'" >&2
    exit 2
    ;;
esac
run "$@"
if ! finished && [[ $KR_EXECUTION_MODE == native ]]; then
    echo "*** the run did not end normally (exit code $rc)"
    ((rc == 0)) && rc=1
elif ! finished; then
    echo "*** the run did not end normally (exit code $rc); running it once more"
    run "$@"
    if ! finished; then
        echo "*** the run did not end normally again (exit code $rc)"
        ((rc == 0)) && rc=1
    fi
fi
exit "$rc"
