# Sourced by the scripts that start Wine: the settings every run needs. This is the one
# place Wine's environment is set.
export WINEDEBUG=${WINEDEBUG:--all}
# Without this, Wine may open install dialogs for its Mono and Gecko add-ons and hang.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Some kernels (virtual machines among them) cannot execute 32-bit Linux programs,
# which the 32-bit side of Wine is. There, the processor emulator runs them: it is
# registered for 32-bit x86 programs once per boot. Programs then start much more
# slowly (docs/building.md).
kr_wine_ensure_i386() {
    if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
        kr_wine_emulator_env
        return 0
    fi
    local reg=/proc/sys/fs/binfmt_misc
    if [[ ! -e $reg/register ]]; then
        mount binfmt_misc -t binfmt_misc $reg 2>/dev/null || true
    fi
    if [[ ! -e $reg/qemu-i386 && -x /usr/bin/qemu-i386-static ]]; then
        printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
            >$reg/register 2>/dev/null || true
    fi
    if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
        echo "wine: this machine cannot run 32-bit x86 programs" >&2
        return 1
    fi
    kr_wine_emulator_env
}

# Without its preloader, Wine reserves the 32-bit address space by probing it with tens
# of thousands of mappings, and the emulator answers each by scanning a 4 GiB guest
# space: a minute per program start. Giving the guest the 2 GiB a 32-bit Windows program
# has makes a start take seconds and keeps that space usable. Natively nothing changes.
kr_wine_emulator_env() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    if [[ $(KR_EXECUTION_MODE='' "$here/execution-mode.sh") == emulated ]]; then
        export QEMU_RESERVED_VA=0x7fff0000
    fi
}
kr_wine_emulator_env
