#!/usr/bin/env bash
# Builds everything and runs every test under Wine (headless and visual).
#   tools/test.sh [build folder]     (default: build)
# KR_EXECUTION_MODE=native|emulated forces the mode that decides which tests run
# (docs/building.md); without it the machine is asked once, here.
set -euo pipefail
started=$SECONDS
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/tools/setup.sh"
KR_EXECUTION_MODE=$("$top/tools/execution-mode.sh")
export KR_EXECUTION_MODE
mode_line() {
    case $KR_EXECUTION_MODE in
    native) echo "Execution mode: native (32-bit programs run on the processor itself; every test runs)" ;;
    emulated) echo "Execution mode: emulated (32-bit programs run through the processor emulator; tests that need native execution are skipped)" ;;
    esac
}
mode_line
# The colour tests read two profiles of the distribution's free profile set; they find
# its folder here.
KR_ICC_PROFILES=$(dpkg -L icc-profiles-free 2>/dev/null | grep -m 1 '/sRGB\.icc$' |
    xargs -r dirname || true)
if [[ -z $KR_ICC_PROFILES || ! -f $KR_ICC_PROFILES/Gray.icc ]]; then
    echo "test.sh: icc-profiles-free holds no sRGB.icc and Gray.icc" >&2
    exit 1
fi
# Every profile of the set by name (';' between them): the reader must take them all.
KR_ICC_PROFILE_NAMES=$(dpkg -L icc-profiles-free | grep -iE '\.ic[cm]$' | xargs -n 1 basename |
    tr '\n' ';')
export KR_ICC_PROFILES KR_ICC_PROFILE_NAMES
# The Wine prefixes need nothing of the build: they are made while it runs.
mkdir -p "$build"
"$top/tools/wine-prefix.sh" make "$build/wine" >"$build/wine-prefixes.log" 2>&1 &
prefixes=$!
"$top/tools/build.sh" "$build"
if ! wait "$prefixes"; then
    cat "$build/wine-prefixes.log" >&2
    echo "test.sh: the Wine prefixes could not be made" >&2
    exit 1
fi
rm -f "$build/wine-prefixes.log"
built=$SECONDS
cd "$build"
# A display for the editor's walk in the visual prefix; the other screen cases start
# screens of their own (tools/screen-run.sh).
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" || status=$?
# What did not run, and why: a reader of the log sees it without the programs' output.
log=Testing/Temporary/LastTest.log
if [[ -f $log ]]; then
    awk '/: Skipped$/ { getline reason; next }
         /^\[  SKIPPED \] [^ ]+ \(/ { print "  skipped " $4 ": " reason; reason = "" }' "$log" |
        awk '!seen[$0]++' # a program the emulator ended early ran twice
fi
mode_line
echo "Test command: $((SECONDS - started)) s in all (set-up and build $((built - started)) s, tests $((SECONDS - built)) s)"
exit "$status"
