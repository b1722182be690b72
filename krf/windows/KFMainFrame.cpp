/*
 * Sends each main-frame request through a table of function pointers: the installed one, or
 * kPlatform when none is installed. Calls() picks the table on every request, so a newly installed
 * table takes effect at once. The getters give a fallback for a null entry, and the commands skip
 * it.
 */
#include "windows/KFMainFrame.h"

#include "KRPlatformWindow.h"

namespace {

bool PlatformExists()
{
    // The frame's client area is empty exactly when there is no frame.
    TKRRect client;
    return KRGetScreenBounds(client, false);
}

uint32_t PlatformState()
{
    switch (KRGetMainFrameState()) {
    case KRSizeStateMinimized:
        return KFMainFrameMinimized;
    case KRSizeStateMaximized:
        return KFMainFrameMaximized;
    default:
        return KFMainFrameNormal;
    }
}

// Switching the frame between desktop and windowed mode joins the desktop window.
const KFMainFrameCalls kPlatform = {PlatformExists, KRMinimizeMainFrame, KRRestoreMainFrame,
                                    PlatformState,  KRGetMainFrameRect,  nullptr};

const KFMainFrameCalls* gCalls = nullptr;

const KFMainFrameCalls& Calls() { return gCalls ? *gCalls : kPlatform; }

} // namespace

// Only the pointer is kept, so the table must outlive its installation. Passing the answer back to
// this function later reinstates the earlier table.
const KFMainFrameCalls* KFSetMainFrameCalls(const KFMainFrameCalls* calls)
{
    const KFMainFrameCalls* before = gCalls;
    gCalls = calls;
    return before;
}

bool KFHasMainFrame() { return Calls().exists ? Calls().exists() : true; }

void KFMinimizeMainFrame()
{
    if (Calls().minimize)
        Calls().minimize();
}

void KFRestoreMainFrame()
{
    if (Calls().restore)
        Calls().restore();
}

uint32_t KFGetMainFrameState() { return Calls().getState ? Calls().getState() : KFMainFrameNormal; }

void KFGetMainFrameRect(TKRRect& rect)
{
    // The frame's existence is asked first, so without one rect keeps what the caller put in it.
    if (KFHasMainFrame() && Calls().getRect)
        Calls().getRect(rect);
}

void KFSetMainFrameMode(bool desktop, const TKRRect& windowedBounds)
{
    if (Calls().setMode)
        Calls().setMode(desktop, windowedBounds);
}
