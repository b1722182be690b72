#include "KFWindow.h"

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
