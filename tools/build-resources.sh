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
server_dir() {
    local ids
    ids=$(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null) || return 1
    printf '/tmp/.wine-%s/server-%x-%x' "$(id -u)" ${ids}
}
running_before=no
if dir=$(server_dir) && [[ -S $dir/socket ]]; then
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
