#!/usr/bin/env bash
# Builds everything and runs every test under Wine (headless and visual).
#   tools/test.sh [build folder]     (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/tools/build.sh" "$build"
cd "$build"
# One display for the whole run: the visual prefix's tests share it.
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
