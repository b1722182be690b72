// Tests that fail on purpose. CheckFailureReport.cmake runs this program and reads
// its output: every failure must be reported, the tests after them must still run,
// and the program must end with GoogleTest's failing exit code, not a crash.
#include <windows.h>

#include <gtest/gtest.h>

#include "KRException.h"

namespace {

DWORD WINAPI CountUp(LPVOID parameter)
{
    auto* counter = static_cast<volatile LONG*>(parameter);
    for (int k = 0; k < 1000; ++k)
        InterlockedIncrement(counter);
    return 0;
}

} // namespace

TEST(FailureReport, FailedExpectation)
{
    SCOPED_TRACE("deliberate failure");
    EXPECT_EQ(1, 2);
    EXPECT_EQ(3, 4);
}

TEST(FailureReport, EscapedException) { throw TKRException(KRErrBadFormat); }

// OutputDebugStringA raises an exception to reach a debugger. Under the emulator that
// kills the process whenever a second thread is alive, which GoogleTest's thread-safe
// layer would have left behind after the failures and the trace above.
TEST(FailureReport, RaisedExceptionAfterFailures)
{
    OutputDebugStringA("raised after the failures\n");
    DWORD serial = 0;
    EXPECT_TRUE(GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
}

// After the failures (and the scoped trace) a worker thread must still start and
// finish: the run may hold only one thread beside the main one.
TEST(FailureReport, WorkerAfterFailures)
{
    volatile LONG counter = 0;
    HANDLE worker = CreateThread(nullptr, 0, CountUp, const_cast<LONG*>(&counter), 0, nullptr);
    ASSERT_NE(nullptr, worker);
    const DWORD waited = WaitForSingleObject(worker, 60000);
    CloseHandle(worker);
    ASSERT_EQ(WAIT_OBJECT_0, waited);
    EXPECT_EQ(1000, counter);
}
