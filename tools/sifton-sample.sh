#!/usr/bin/env bash
# The main job: builds the two programs it runs (no test program), then runs the
# extractor on the sample resource file (a copy in the build folder) and shows its
# output, the '.txt' and the resources of the input and of the '.dat'.
#   tools/sifton-sample.sh [build folder]    (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/tools/build.sh" "$build" Sifton ResourceList
"$top/tools/wine-prefix.sh" up "$build/wine" >/dev/null
trap '"$top/tools/wine-prefix.sh" down "$build/wine"' EXIT
"$top/tools/run-sample.sh" "$build"
