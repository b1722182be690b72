#!/usr/bin/env bash
# Makes the Wine prefixes of the test set-up and keeps a wineserver running for the
# first two, or stops those servers again:
#   wine-prefix.sh up <root> [n] creates <root>/headless, <root>/visual and the screen
#                                prefixes <root>/screen-1 to screen-<n> (6) once
#   wine-prefix.sh make <root> [n] creates them as up does, leaving no server (the test
#                                command makes them while the build runs)
#   wine-prefix.sh down <root>   stops their wineservers
#   wine-prefix.sh headless <root> creates <root>/headless only, leaving no server
# headless: the graphics driver is "null", so windows, message loops and device
# contexts work with no display. visual: the normal X11 driver, run under Xvfb.
# screen-1 to screen-<n>: made as the visual one, for the screen programs and the
# person-level cases; each case runs in one on a screen of its own with a server of its
# own (tools/screen-run.sh), so n cases run at once and none waits for a shared screen.
set -eu
mode=$1
root=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"

# Runs a command with no stream of the caller's: the wineserver and Wine's system
# processes outlive it and would otherwise keep the caller's pipes (CTest's among
# them) open, so the caller never sees the end of its output.
detached() {
    (
        for fd in /proc/self/fd/*; do
            n=${fd##*/}
            if [[ $n -gt 2 ]]; then eval "exec $n>&-" 2>/dev/null; fi
        done
        exec "$@" </dev/null >/dev/null 2>&1
    )
}

server() { # <prefix> <wineserver arguments>
    local p=$1; shift
    WINEPREFIX=$p detached wineserver "$@" || true
}

make_prefix() { # <prefix> <graphics driver or empty>
    local p=$1 driver=$2
    if [[ ! -f $p/.kr-ready ]]; then
        rm -rf "$p"
        mkdir -p "$p"
        # The prefix is 64-bit with the 32-bit side beside it: the system processes then
        # run as native 64-bit programs and only our 32-bit programs need the 32-bit side.
        WINEPREFIX=$p WINEARCH=win64 detached /usr/lib/wine/wine64 wineboot -i
        if [[ -n $driver ]]; then
            WINEPREFIX=$p detached /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' \
                /v Graphics /d "$driver" /f
        fi
        server "$p" -w
        touch "$p/.kr-ready"
    fi
    # Under Xvfb no window manager draws the frames Wine leaves to one, so captions
    # and borders would stay black: in the visual prefix Wine draws them itself, as
    # Windows does. Its own mark, so an older prefix gets the setting too.
    if [[ -z $driver && ! -f $p/.kr-frames ]]; then
        WINEPREFIX=$p detached /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' \
            /v Decorated /d N /f
        server "$p" -w
        touch "$p/.kr-frames"
    fi
}

# A screen prefix made from the visual one: the system's program files (1.2 of its 1.3 GB)
# are hard links to the visual prefix's, since nothing writes them once the prefix is
# made; every other file (the registry, the settings files, the users' folders) is a copy
# of its own, which Wine may rewrite in place.
share_prefix() { # <made prefix> <new prefix>
    local from=$1 p=$2 f
    [[ -f $p/.kr-ready && -f $p/.kr-frames ]] && return 0
    rm -rf "$p"
    cp -al "$from" "$p.kr-new"
    find "$p.kr-new" -regextype posix-extended -type f ! \
        -iregex '.*\.(dll|exe|drv|sys|ocx|cpl|acm|nls|vxd|tlb|msstyles|ttf|fon)' -print0 |
        while IFS= read -r -d '' f; do
            cp -p "$f" "$f.kr-copy" && mv -f "$f.kr-copy" "$f"
        done
    mv "$p.kr-new" "$p"
}

# Wine's own fonts (Debian's fonts-wine: the symbol font of the caption buttons among
# them) lie in its data folder, where this Wine does not find them; it reads the
# prefix's font folder. Linked at every start, so an older prefix gets them too.
link_wine_fonts() { # <prefix>
    local fonts=$1/drive_c/windows/Fonts f
    mkdir -p "$fonts"
    for f in /usr/share/wine/fonts/*; do
        [[ -e $f ]] && ln -sfn "$f" "$fonts/"
    done
    return 0
}

make_all() { # <how many screen prefixes>
    kr_wine_ensure_i386
    screens=()
    for ((k = 1; k <= $1; k++)); do screens+=("$root/screen-$k"); done
    make_prefix "$root/headless" null &
    make_prefix "$root/visual" "" &
    wait
    for p in "${screens[@]}"; do
        share_prefix "$root/visual" "$p" &
    done
    wait
    for p in "$root/headless" "$root/visual" "${screens[@]}"; do
        link_wine_fonts "$p"
    done
}

# Two callers at once take turns (the test command makes the prefixes while the build's
# resource step may want the headless one): the second finds what the first made. The
# servers and system processes started here close the lock's stream (detached).
if [[ $mode != down ]]; then
    mkdir -p "$root"
    exec 9>"$root/.kr-lock"
    flock 9
fi

case $mode in
make)
    make_all "${3:-6}"
    ;;
up)
    make_all "${3:-6}"
    # Persistent servers, with the prefix's system processes started here: every
    # program start would otherwise boot the prefix anew, and the system processes
    # would inherit the streams of the first test program.
    for p in "$root/headless" "$root/visual"; do
        (WINEPREFIX=$p setsid bash -c "$(declare -f detached); detached wineserver -p" &)
    done
    sleep 1
    for p in "$root/headless" "$root/visual"; do
        WINEPREFIX=$p detached /usr/lib/wine/wine64 wineboot &
    done
    wait
    ;;
headless)
    kr_wine_ensure_i386
    make_prefix "$root/headless" null
    link_wine_fonts "$root/headless"
    ;;
down)
    for p in "$root/headless" "$root/visual" "$root"/screen-*; do
        [[ -d $p ]] && server "$p" -k
    done
    ;;
*)
    echo "usage: $0 up|make|down|headless <root>" >&2
    exit 2
    ;;
esac
