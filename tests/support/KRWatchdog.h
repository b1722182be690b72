// Runs work on a thread of its own and waits at most a time-out for it, so that a
// system call that never returns fails the test instead of holding the run.
#pragma once

#include <cstdint>
#include <functional>

// True when the work finished in time. A late work is left running; it must not
// use anything of the caller's frame after the time-out (give it shared state).
bool KRRunWithTimeout(std::function<void()> work, uint32_t milliseconds);
