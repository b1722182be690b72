#!/usr/bin/env bash
# Builds everything and runs every test under Wine (headless and visual).
#   tools/test.sh [build folder]     (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}

"$top/tools/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
    >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
# One display for the whole run: the visual prefix's tests share it.
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
