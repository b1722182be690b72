#!/usr/bin/env bash
# Takes a fresh Debian 12 machine to a working cross build with Wine.
# Installs only what is missing; safe to run again.
set -euo pipefail

# ghostscript runs the PostScript context's output in the tests. Nothing is installed
# with its recommended packages: ghostscript's would bring a CJK fallback font that Wine
# then takes for the fonts the tests ask for. icc-profiles-free gives the colour tests
# profiles made elsewhere.
need=(cmake ninja-build ccache g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
      libz-mingw-w64-dev googletest xvfb xauth imagemagick wine wine32:i386 wine64
      qemu-user-static clang-format fonts-dejavu-core fonts-liberation2 libagg-dev
      fonts-wine ghostscript icc-profiles-free xdotool python3)

missing=()
for p in "${need[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO=sudo
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Wine's preloader leaves a program only about 112 MB of address space under the
# processor emulator and keeps the emulator's own remedy from acting (tools/wine-env.sh):
# never keep it.
if dpkg-query -W -f='${Status}' wine32-preloader:i386 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO=sudo
    echo "setup: removing wine32-preloader:i386"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq wine32-preloader:i386 >/dev/null
fi

# 32-bit Linux programs (the 32-bit side of Wine) may need the emulator on this kernel.
source "$(dirname "$0")/wine-env.sh"
kr_wine_ensure_i386
