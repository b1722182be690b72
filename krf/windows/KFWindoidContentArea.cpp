// The room the windoid's adornments leave round its content, which a content that fills
// the windoid takes.
#include "windows/KFWindoidPart.h"

#include <algorithm>

#include "lists/KFWindowControllerPart.h"

void TKFWindoidPart::UniteOwnChildren(TKRRect& area, TKFLeafPart* leftOut, TKFLeafPart* alsoLeftOut)
{
    TKRCountedPtrArray<TKFLeafPart>& own = GetOwnChildren();
    for (uint32_t i = 0; i < own.GetCount(); ++i) {
        if (own[i] == leftOut || own[i] == alsoLeftOut)
            continue;
        TKRRect child;
        own[i]->GetBoundsInParent(child);
        area.left = std::min(area.left, child.left);
        area.top = std::min(area.top, child.top);
        area.right = std::max(area.right, child.right);
        area.bottom = std::max(area.bottom, child.bottom);
    }
}

TKRPoint TKFWindoidPart::GetSizeToFill(TKFLeafPart* part)
{
    // While the record is read the adornments are not yet round the content, and the
    // size read is the content's with them: nothing to fill yet.
    if (fReadingOwnParts)
        return TKRPoint(0, 0);
    TKRRect local;
    GetLocalBounds(local);
    const TKRPoint size(local.right - local.left, local.bottom - local.top);
    if (!fContent || part != fContent.Get())
        return size;
    TKRRect content;
    fContent->GetBoundsInParent(content);
    TKRRect around = content;
    UniteOwnChildren(around, fContent.Get(), fController.Get());
    const int32_t width = size.x - (content.left - around.left) - (around.right - content.right);
    const int32_t height = size.y - (content.top - around.top) - (around.bottom - content.bottom);
    return TKRPoint(std::max<int32_t>(0, width), std::max<int32_t>(0, height));
}
