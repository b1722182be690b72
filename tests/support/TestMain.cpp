// Entry of every test program: the platform layer starts as in the programs.
#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <memory>

#include "KRPlatform.h"
#include "KRProcessThreads.h"
#include "KRThreadLocal.h"

namespace {

// GoogleTest's result printers also hand every failure to OutputDebugStringA, which
// raises an exception to reach a debugger; under Wine on the 32-bit emulator that
// kills the process. This printer passes all events on to GoogleTest's own, except
// failures, which it writes to standard output only.
class QuietFailurePrinter : public testing::EmptyTestEventListener {
public:
    explicit QuietFailurePrinter(testing::TestEventListener* inner) : fInner(inner) {}

    void OnTestProgramStart(const testing::UnitTest& u) override { fInner->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override
    {
        fInner->OnTestIterationStart(u, i);
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override
    {
        fInner->OnEnvironmentsSetUpStart(u);
    }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override
    {
        fInner->OnEnvironmentsSetUpEnd(u);
    }
    void OnTestSuiteStart(const testing::TestSuite& s) override { fInner->OnTestSuiteStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { fInner->OnTestStart(t); }
    void OnTestDisabled(const testing::TestInfo& t) override { fInner->OnTestDisabled(t); }
    void OnTestPartResult(const testing::TestPartResult& r) override
    {
        if (r.type() == testing::TestPartResult::kSuccess)
            return;
        std::printf("%s:%d: %s\n%s\n", r.file_name() ? r.file_name() : "unknown file",
                    r.line_number(), r.failed() ? "Failure" : "Skipped", r.message());
        std::fflush(stdout);
    }
    void OnTestEnd(const testing::TestInfo& t) override { fInner->OnTestEnd(t); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { fInner->OnTestSuiteEnd(s); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    // The printers still write suite lines through the older test-case events.
    void OnTestCaseStart(const testing::TestCase& s) override { fInner->OnTestCaseStart(s); }
    void OnTestCaseEnd(const testing::TestCase& s) override { fInner->OnTestCaseEnd(s); }
#endif
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override
    {
        fInner->OnEnvironmentsTearDownStart(u);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override
    {
        fInner->OnEnvironmentsTearDownEnd(u);
    }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override
    {
        fInner->OnTestIterationEnd(u, i);
    }
    void OnTestProgramEnd(const testing::UnitTest& u) override { fInner->OnTestProgramEnd(u); }

private:
    std::unique_ptr<testing::TestEventListener> fInner;
};

// Under the emulator a thread left alive makes any later raised exception (Wine raises
// some inside ordinary calls) kill the process, tests away from the one that left it.
// Naming the suite that leaves one behind points at the real culprit. Counted per
// suite, not per test: a snapshot of the threads costs about 11 ms under the emulator.
class LeftoverThreadReporter : public testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { fBefore = KRCountProcessThreads(); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override
    {
        const int after = KRCountProcessThreads();
        if (fBefore >= 0 && after > fBefore) {
            std::printf("[ THREADS  ] %s left %d thread(s) alive\n", s.name(), after - fBefore);
            std::fflush(stdout);
        }
    }

private:
    int fBefore = -1;
};

} // namespace

int main(int argc, char** argv)
{
    // Results must not depend on the machine's locale.
    std::setlocale(LC_ALL, "C");
    KRInitPlatform();
    KRInitMultiprocessing(false);
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    if (testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer()))
        listeners.Append(new QuietFailurePrinter(printer));
    listeners.Append(new LeftoverThreadReporter);
    int result = RUN_ALL_TESTS();
    KRShutdownMultiprocessing();
    KRShutdownPlatform();
    return result;
}
