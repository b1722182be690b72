#!/usr/bin/env bash
# Builds the libraries, programs and test programs (no test is run), or only the named
# targets and what they need.
#   tools/build.sh [build folder [target...]]    (default: build, every target)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
targets=("${@:2}")
# KR_JOBS caps the compile jobs (several builds sharing one machine); all cores otherwise.
jobs=${KR_JOBS:-$(nproc)}
"$top/tools/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
    >/dev/null
if ((${#targets[@]})); then
    cmake --build "$build" -j "$jobs" --target "${targets[@]}"
else
    cmake --build "$build" -j "$jobs"
fi
