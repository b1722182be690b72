// Thread support of the Windows layer: the main thread, the processor count and the
// core's one thread-local slot.
#include <windows.h>

#include <cstdint>

#include "KRException.h"
#include "KRPlatform.h"
#include "KRThreadLocalInternal.h"

void KRRecordMainThread(); // KRThreadSwitchWin.cpp

namespace {

// The marker for no slot is TLS_OUT_OF_INDEXES because 0 is a valid slot index.
DWORD g_slot = TLS_OUT_OF_INDEXES;
int32_t g_processorCount = 0;
bool g_forceMultiprocessor = false;

} // namespace

// Must run on the main thread, since the calling thread is the one recorded. If no slot is left it
// throws, with the thread and the count already set.
void KRInitThreadSupport(bool multiprocessingWanted)
{
    KRRecordMainThread();
    g_processorCount = multiprocessingWanted ? KRGetProcessorCount() : 0;
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES)
        throw TKRException(static_cast<KRErr>(-1));
    g_slot = slot;
}

int32_t KRGetProcessorCount()
{
    // 16 characters and the ending NUL; a longer value does not fit and is not read.
    char text[17];
    // The result is the length without the NUL if the value fits, the size needed if it does not,
    // and 0 if it is missing. In the last two cases the count stays 1.
    const DWORD n = GetEnvironmentVariableA("NUMBER_OF_PROCESSORS", text, sizeof text);
    int32_t count = 1;
    if (n > 0 && n < sizeof text) {
        int64_t value = 0;
        bool digits = true;
        for (DWORD i = 0; i < n && digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                digits = false;
            else
                value = value * 10 + (text[i] - '0'); // 16 digits fit in 64 bits
        }
        if (digits)
            count = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    }
    // Forcing raises a count of 1 to 2 and leaves 4 alone.
    if (g_forceMultiprocessor && count <= 2)
        count = 2;
    return count;
}

void KRSetForceMultiprocessor(bool force) { g_forceMultiprocessor = force; }

// This is the count stored at initialisation, 0 if multiprocessing was not wanted.
// KRSetForceMultiprocessor affects it only when called before KRInitThreadSupport.
int32_t KRGetSMPProcessorCount() { return g_processorCount; }

// Null means either no slot or no value stored by this thread.
void* KRGetThreadLocal() { return g_slot != TLS_OUT_OF_INDEXES ? TlsGetValue(g_slot) : nullptr; }

void KRSetThreadLocal(void* value)
{
    if (g_slot != TLS_OUT_OF_INDEXES)
        TlsSetValue(g_slot, value);
}

void KRFreeThreadLocalSlot()
{
    if (g_slot != TLS_OUT_OF_INDEXES)
        TlsFree(g_slot);
    // Resetting the index makes later reads return null and later writes do nothing.
    g_slot = TLS_OUT_OF_INDEXES;
}

uint32_t KRPlatformGetThreadLocalSlot()
{
    return g_slot != TLS_OUT_OF_INDEXES ? g_slot : KRNoThreadLocalSlot;
}

void KRPlatformSetThreadLocalSlot(uint32_t slot)
{
    g_slot = slot != KRNoThreadLocalSlot ? slot : TLS_OUT_OF_INDEXES;
}
