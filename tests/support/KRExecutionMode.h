// Where a test cannot run: on machines that run 32-bit programs through the processor
// emulator (tools/execution-mode.sh tells the test programs through the environment
// variable KR_EXECUTION_MODE), or under Wine, which lacks some Windows behaviour.
#pragma once

#include <gtest/gtest.h>

// True when KR_EXECUTION_MODE says "emulated"; anything else runs every test.
bool KRTestRunsEmulated();
// True inside a Wine process (its ntdll exports wine_get_version).
bool KRTestRunsUnderWine();

// First statement of a test that needs 32-bit code run natively: more than one worker
// thread beside the main thread, or calls the emulator breaks (docs/building.md).
#define KR_SKIP_WHEN_EMULATED(reason)                                                          \
    do {                                                                                       \
        if (KRTestRunsEmulated())                                                              \
            GTEST_SKIP() << "needs 32-bit code run natively, not through the emulator: "       \
                         << reason;                                                            \
    } while (0)

// First statement of a test that needs what Wine cannot give on any machine.
#define KR_SKIP_UNDER_WINE(reason)                                                             \
    do {                                                                                       \
        if (KRTestRunsUnderWine())                                                             \
            GTEST_SKIP() << "needs Windows itself, not Wine: " << reason;                     \
    } while (0)
