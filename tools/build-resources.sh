#!/usr/bin/env bash
# Builds a program's resource file from its text sources with the resource builder,
# under Wine in the build's headless prefix (made when missing):
#   build-resources.sh <wine root> <ResourceBuilder.exe> <output> <source>...
# The paths are host paths. No Wine process of this run is left behind.
set -eu
root=$1 builder=$2 output=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
prefix=$root/headless
if [[ ! -f $prefix/.kr-ready ]]; then
    "$here/wine-prefix.sh" headless "$root"
fi
kr_wine_ensure_i386
export WINEPREFIX=$(realpath -m "$prefix")
# A server already running for the prefix (the tests' own) is not ours to wait for.
# Its folder is named after the prefix's device and inode, inside "/tmp/.wine-<uid>" or,
# with Debian's Wine, a "/tmp/wine-XXXXXX" folder of its own.
server_running() {
    local ids name socket
    ids=$(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null) || return 1
    name=$(printf 'server-%x-%x' ${ids})
    for socket in "/tmp/.wine-$(id -u)/$name/socket" /tmp/wine-*/"$name"/socket; do
        [[ -S $socket ]] && return 0
    done
    return 1
}
running_before=no
if server_running; then
    running_before=yes
fi
if [[ $running_before == no ]]; then
    # Started here with no stream of ours: a server that inherited the build's pipes
    # would keep the build waiting for its end.
    wineserver </dev/null >/dev/null 2>&1 || true
fi
sources=()
for s in "$@"; do
    sources+=("Z:$s")
done
status=0
wine "$builder" "Z:$output" "${sources[@]}" </dev/null || status=$?
if [[ $running_before == no ]]; then
    wineserver -w </dev/null >/dev/null 2>&1 || true
fi
exit $status
