#!/usr/bin/env bash
# Runs one Windows program under Wine in the given prefix:
#   wine-run.sh <prefix> <program.exe> [arguments...]
# The visual prefix needs a display; without one, the program gets its own Xvfb.
set -u
prefix=$(realpath -m "$1"); shift # Wine takes only an absolute prefix
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
export WINEPREFIX=$prefix
if [[ $(basename "$prefix") == visual && -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
fi
exec wine "$@"
