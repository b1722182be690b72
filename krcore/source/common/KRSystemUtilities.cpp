#include "KRSystemUtilities.h"

#include <string>

#include "KRFileOps.h"
#include "KRPlatform.h"
#include "KRRect.h"
#include "KRString.h"

namespace {

KRMemoryStatusQuery gMemoryQuery = nullptr;
KRBeepHandler gBeepHandler = nullptr;

} // namespace

void KRGetMemoryStatus(KRMemoryStatus& status)
{
    status = KRMemoryStatus();
    if (gMemoryQuery)
        gMemoryQuery(status);
    else
        KRPlatformGetMemoryStatus(status.totalPhysical, status.availableVirtual);
}

KRMemoryStatusQuery KRSetMemoryStatusQuery(KRMemoryStatusQuery query)
{
    KRMemoryStatusQuery before = gMemoryQuery;
    gMemoryQuery = query;
    return before;
}

void KRGetSpecialFolder(uint32_t kind, TKRString& path)
{
    std::string text;
    if (kind == KRSpecialFolderProgramFile) {
        if (KRGetApplicationPath(text) != KRNoErr)
            text.clear();
    } else if (kind == KRSpecialFolderAppData || kind == KRSpecialFolderDocuments) {
        if (!KRPlatformGetSpecialFolder(kind, text))
            text.clear();
    }
    path.SetText(text.data(), static_cast<uint32_t>(text.size()));
}

void KRReleaseSpecialFolderCache() { KRReleaseApplicationPath(); }

void KRGetPrimaryScreenRect(TKRRect& rect)
{
    int32_t width = 0, height = 0;
    KRPlatformGetPrimaryScreenSize(width, height);
    rect = TKRRect(0, 0, width, height);
}

void KRBeep(uint32_t duration)
{
    if (gBeepHandler)
        gBeepHandler(duration);
    else
        KRPlatformBeep(duration);
}

KRBeepHandler KRSetBeepHandler(KRBeepHandler handler)
{
    KRBeepHandler before = gBeepHandler;
    gBeepHandler = handler;
    return before;
}

void KRSetMouseCapture(bool capture) { KRPlatformSetMouseCapture(capture); }

void KRSetCoreNotificationCallback(KRCoreNotificationCallback) {}
