// A read-write page between two pages that may not be touched, so a read or write
// just past data laid against either end of it faults; and the reporter that turns
// such a fault into a message and an exit instead of a wait for a debugger.
#pragma once

#include <cstddef>
#include <cstdint>

class TGuardedPage {
public:
    TGuardedPage();
    ~TGuardedPage();
    TGuardedPage(const TGuardedPage&) = delete;
    TGuardedPage& operator=(const TGuardedPage&) = delete;

    bool Ready() const { return fBase != nullptr; }
    uint8_t* Start() { return fBase + fPage; }
    size_t Size() const { return fPage; }
    // Where count bytes end exactly at the guard above the page.
    uint8_t* EndingAtGuard(size_t count) { return Start() + Size() - count; }

private:
    uint8_t* fBase = nullptr;
    size_t fPage = 0;
};

// While one lives, a touch of a no-access page prints "[  FAULT   ] <what>: ..." and
// ends the program with exit code 3.
class TFaultReporter {
public:
    explicit TFaultReporter(const char* what);
    ~TFaultReporter();
    TFaultReporter(const TFaultReporter&) = delete;
    TFaultReporter& operator=(const TFaultReporter&) = delete;

private:
    void* fHandle;
};
