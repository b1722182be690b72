#!/usr/bin/env bash
# The editor: builds Quillmark, its resource data and the scripted walk (no test
# program) and makes the visual Wine prefix when it is missing, then
#   tools/quillmark.sh            walks the editor through a fresh copy of
#                                 samples/QuillmarkSample.rsr in build/quillmark-walk on a
#                                 screen of its own (xvfb-run): each step as it passes,
#                                 the comparison of the saved file and the pictures'
#                                 folder; a failing step ends it with a non-zero exit;
#                                 then what a person meets, on the real program through
#                                 the system's pointer and keys (tests/person/cases.py),
#                                 its pictures in build/screenshots/person-*.png
#   tools/quillmark.sh <file>     starts Quillmark on the file on the person's display
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
if (($# > 1)); then
    echo "usage: tools/quillmark.sh [resource file]" >&2
    exit 64
fi
if (($# == 1)); then
    if [[ ! -f $1 ]]; then
        echo "tools/quillmark.sh: no file $1" >&2
        exit 66
    fi
    if [[ -z ${DISPLAY:-} ]]; then
        echo "tools/quillmark.sh: no display is set (DISPLAY is empty), so Quillmark cannot" \
            "show $1; without a file the walk runs on a screen of its own" >&2
        exit 69
    fi
    file=$(realpath "$1")
fi
"$top/tools/build.sh" "$build" Quillmark QuillmarkData QuillmarkWalk
# One screen prefix is enough here: the person cases run one after another. No server
# is started here: one started without a display would leave the walk without one.
"$top/tools/wine-prefix.sh" make "$build/wine" 1 >/dev/null
trap '"$top/tools/wine-prefix.sh" down "$build/wine"' EXIT
if (($# == 1)); then
    # Wine's drive Z: is the host's root.
    "$top/tools/wine-run.sh" "$build/wine/visual" "$build/quillmark/Quillmark.exe" "Z:$file"
else
    env -u DISPLAY "$top/tools/screen-run.sh" "$build/wine/visual" 100 \
        "$top/tools/quillmark-walk.sh" "$build"
    for cases in cases visualcases savecases; do
        env -u DISPLAY KR_BUILD="$build" xvfb-run -a -s "-screen 0 1280x1024x24" \
            python3 "$top/tests/person/$cases.py"
    done
fi
