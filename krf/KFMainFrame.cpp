/*
 * Forwards main-frame requests to a table of function pointers held in one file-wide pointer. The
 * table is borrowed, not copied, so whoever installs it must keep it alive until another table or
 * null replaces it. Each wrapper tests its own entry as well as the table, so a partly filled
 * table is valid.
 */
#include "KFMainFrame.h"

namespace {

const KFMainFrameCalls* gCalls = nullptr;

} // namespace

const KFMainFrameCalls* KFSetMainFrameCalls(const KFMainFrameCalls* calls)
{
    const KFMainFrameCalls* before = gCalls;
    gCalls = calls;
    return before;
}

bool KFHasMainFrame() { return gCalls != nullptr; }

void KFMinimizeMainFrame()
{
    if (gCalls && gCalls->minimize)
        gCalls->minimize();
}

void KFRestoreMainFrame()
{
    if (gCalls && gCalls->restore)
        gCalls->restore();
}

uint32_t KFGetMainFrameState()
{
    // A table without getState also reads as normal, which is 0.
    return gCalls && gCalls->getState ? gCalls->getState() : KFMainFrameNormal;
}

void KFGetMainFrameRect(TKRRect& rect)
{
    if (gCalls && gCalls->getRect)
        gCalls->getRect(rect);
}

void KFSetMainFrameMode(bool desktop, const TKRRect& windowedBounds)
{
    if (gCalls && gCalls->setMode)
        gCalls->setMode(desktop, windowedBounds);
}
