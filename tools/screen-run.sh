#!/usr/bin/env bash
# Runs a command on a screen of its own (an Xvfb of its own) with the given Wine prefix's
# server started afresh, so that screen cases in different prefixes run side by side and
# no window of one covers the pixels another reads:
#   screen-run.sh <prefix> <first display number> <command...>
# The prefix's server and its system processes belong to the display they started on:
# they are ended before the command, and after it, for the next case on the prefix.
# Display numbers are looked for from the given one upward; cases started together are
# given numbers far enough apart that they never take the same one.
set -u
prefix=$(realpath -m "$1")
first=$2
shift 2
stop() {
    WINEPREFIX=$prefix wineserver -k
    WINEPREFIX=$prefix wineserver -w
} </dev/null >/dev/null 2>&1
stop
xvfb-run -a -n "$first" -s "-screen 0 1280x1024x24" "$@"
rc=$?
stop
exit "$rc"
