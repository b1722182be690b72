// Port settings for GoogleTest in these test programs, found before GoogleTest's own
// (empty) custom header.
//
// The test programs are built with GTEST_IS_THREADSAFE=0. The thread-safe Windows
// build keeps its per-thread values in a registry that starts a watcher thread the
// first time a thread reports a failure or opens a SCOPED_TRACE, and that thread
// lives until the process ends. Under Wine on the 32-bit emulator, any exception
// raised while a second thread is alive (OutputDebugStringA, Wine's own internal
// ones) kills the process, so the watcher turned one failure or one trace into a
// crash of the whole run, at once or several tests later. The tests assert on the
// main thread only, which is all the plain build supports.
//
// The death-test code still needs the handle holder that the thread-safe build
// would declare; it is declared here and defined in KRGtestAutoHandle.cpp.
#pragma once

#if defined(_WIN32) && defined(GTEST_IS_THREADSAFE) && !GTEST_IS_THREADSAFE

namespace testing {
namespace internal {

class AutoHandle {
public:
    typedef void* Handle;
    AutoHandle();
    explicit AutoHandle(Handle handle);
    ~AutoHandle();
    AutoHandle(const AutoHandle&) = delete;
    AutoHandle& operator=(const AutoHandle&) = delete;

    Handle Get() const;
    void Reset();
    void Reset(Handle handle);

private:
    bool IsCloseable() const;
    Handle handle_;
};

} // namespace internal
} // namespace testing

#endif
