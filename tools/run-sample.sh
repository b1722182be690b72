#!/usr/bin/env bash
# Runs the extractor on a copy of the sample resource file in the build folder and
# shows what it made: its output, the strings file and the resources of both files.
#   tools/run-sample.sh [build folder]       (default: build; the programs built and
#                                             the Wine prefixes made already)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
prefix=$build/wine/headless
work=$build/sample
rm -rf "$work"
mkdir -p "$work"
cp "$top/samples/Sample.rsr" "$work/"
cd "$work"

echo "$ Sifton Sample.rsr"
set +e
"$top/tools/wine-run.sh" "$prefix" "$build/sifton/Sifton.exe" Sample.rsr 2>&1 | tr -d '\r'
status=${PIPESTATUS[0]}
set -e
echo "(exit code $status)"
if [[ $status -ne 0 ]]; then
    exit "$status"
fi
echo
echo "$ cat Sample.txt      (UTF-8 with its signature, CR LF line ends)"
sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' Sample.txt
echo
echo "$ ResourceList Sample.rsr Sample.dat"
"$top/tools/wine-run.sh" "$prefix" "$build/sifton/ResourceList.exe" Sample.rsr Sample.dat |
    tr -d '\r'
