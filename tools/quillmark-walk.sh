#!/usr/bin/env bash
# Walks the editor through a fresh copy of its sample in the build folder, under the
# visual prefix: the eleven scripted steps and the comparison of the saved file, then
# the real program once more on the saved file. Prints each step as it passes and where
# the pictures are; the first failure ends it with a non-zero exit, the copy left.
#   tools/quillmark-walk.sh [build folder] [--impossible-check <step>]
# (the walk, the program and its data built, the visual prefix made, a display set).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
shift || true
prefix=$build/wine/visual
work=$build/quillmark-walk
rm -rf "$work"
mkdir -p "$work" "$build/screenshots"
cp "$top/samples/QuillmarkSample.rsr" "$work/"
# The pictures of an earlier walk go, so that every picture shown is this walk's.
rm -f "$build"/screenshots/quillmark-walk-*.bmp

run() {
    set +e
    "$top/tools/wine-run.sh" "$prefix" "$@" 2>&1 | tr -d '\r'
    local status=${PIPESTATUS[0]}
    set -e
    return "$status"
}

if ! run "$build/tests/QuillmarkWalk.exe" "$work/QuillmarkSample.rsr" "$@"; then
    echo "the walk failed; the file it edited is $work/QuillmarkSample.rsr"
    exit 1
fi
if ! run "$build/tests/QuillmarkWalk.exe" --reopen "$build/quillmark/Quillmark.exe" \
    "$work/QuillmarkSample.rsr"; then
    echo "the reopening failed; the file is $work/QuillmarkSample.rsr"
    exit 1
fi
echo "the screenshots are in $build/screenshots:"
(cd "$build/screenshots" && ls quillmark-walk-*.bmp)
