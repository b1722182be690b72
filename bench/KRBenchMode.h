// How this run executes 32-bit code, for the timing programs' first line: "native", or
// "emulated" when the processor emulator registered with the host's kernel runs it.
// KR_EXECUTION_MODE, when set, wins (tools/execution-mode.sh reads the same entry).
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace krbench {

inline const char* ExecutionMode()
{
    char given[16] = {};
    const DWORD n = GetEnvironmentVariableA("KR_EXECUTION_MODE", given, sizeof given);
    if (n > 0 && n < sizeof given) {
        if (std::strcmp(given, "emulated") == 0)
            return "emulated";
        if (std::strcmp(given, "native") == 0)
            return "native";
    }
    // Under Wine the host's root is drive Z:; elsewhere the file does not exist.
    std::FILE* entry = std::fopen("Z:\\proc\\sys\\fs\\binfmt_misc\\qemu-i386", "r");
    if (!entry)
        return "native";
    char line[16] = {};
    const bool enabled =
        std::fgets(line, sizeof line, entry) && std::strncmp(line, "enabled", 7) == 0;
    std::fclose(entry);
    return enabled ? "emulated" : "native";
}

} // namespace krbench
