/*
 * Finds the framework window behind a platform window, and draws single parts on request, passing
 * over null ones.
 */
#include "KFWindow.h"

#include "KRPlatformWindow.h"

IMyKFWindow* KFFindWindowOfPlatformWindow(TKRPlatformWindow* window)
{
    // The cast is unchecked: the client object must have been stored as an IMyKFWindow.
    return window ? static_cast<IMyKFWindow*>(window->GetClientObject()) : nullptr;
}

void TKFWindow::RedrawPartNow(TKFLeafPart* part)
{
    if (part)
        part->DrawNow(true, nullptr);
}

void TKFWindow::DrawAttachedPart(TKFLeafPart* part, IKRGraphicContext* context, const TKRRect& clip)
{
    if (part)
        part->DrawInContext(context, clip);
}
