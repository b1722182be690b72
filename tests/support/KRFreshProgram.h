// Runs a body that starts and stops the framework as a program's entry does, with the
// thread-local layer, the resource-file layer, the scheduler and the memory manager's
// mode as a freshly started program finds them; the test program's own are put back
// afterwards.
#pragma once

#include "KRCursor.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRThreadLocalInternal.h"
#include "KRThreads.h"

template <class F> void KRRunAsAFreshProgram(F body)
{
    KRStopResourceFiles();
    const KRThreadLocalState saved = KRSetAsideThreadLocalState();
    const bool threadSafe = KRIsThreadSafeMemory();
    const bool hadScheduler = g_KRMasterThread != nullptr;
    body();
    if (!hadScheduler)
        KRShutdownThreads();
    KRDisposeCursors();
    if (!threadSafe)
        KRLeaveThreadSafeMemory();
    KRRestoreThreadLocalState(saved);
    KRStartResourceFiles();
}
