#!/usr/bin/env bash
# Prints how this machine runs 32-bit x86 programs (Wine's 32-bit side among them):
# "native" or "emulated" (through the processor emulator registered with the kernel's
# binfmt table, docs/building.md). KR_EXECUTION_MODE, when set to one of the two,
# wins: the test command then skips or runs the emulator-sensitive tests as told.
#   execution-mode.sh
set -u
case ${KR_EXECUTION_MODE:-} in
native | emulated)
    echo "$KR_EXECUTION_MODE"
    exit 0
    ;;
"") ;;
*)
    echo "execution-mode: KR_EXECUTION_MODE must be native or emulated, not '$KR_EXECUTION_MODE'" >&2
    exit 2
    ;;
esac
# A registered, enabled emulator entry takes every 32-bit program before the kernel's
# own loader does, whatever the processor could do by itself.
entry=/proc/sys/fs/binfmt_misc/qemu-i386
if [[ -r $entry ]] && head -n 1 "$entry" | grep -qx enabled; then
    echo emulated
else
    echo native
fi
