#!/usr/bin/env bash
# Builds the libraries, programs and test programs (no test is run).
#   tools/build.sh [build folder]    (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/tools/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
    >/dev/null
cmake --build "$build" -j "$(nproc)"
