/*
 * Stateless drawing helpers: one reads a width from a resource, the other two paint into a context
 * the caller supplies. Each copes with missing input by returning early, so callers need no checks
 * of their own. Nothing here restores the context's transparency, so a caller that draws on after
 * a drop mark has to save and reset it.
 */
#include "comsupportui/ComponentTreeDrawingSupport.h"

#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "comsupportui/ComponentTreePart.h"
#include "parts/KFSchemeColor.h"

namespace ctdraw {

int16_t PopupWidth(int16_t fallback)
{
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRComponentTreePopupWidthType, KRComponentTreePopupWidthID, handle, true) !=
            KRNoErr ||
        !handle)
        return fallback;
    TKRHeldResource held(handle);
    const auto* bytes = static_cast<const uint8_t*>(handle->GetData());
    if (!bytes || handle->GetSize() < 2)
        return fallback;
    // The high byte comes first: bytes 0x00 0x96 give 150. A first byte of 0x80 or more gives a
    // negative width.
    return static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
}

void DrawImageCentred(IKRGraphicContext* context, const TKRRect& clip, const TKRRect& rect,
                      int16_t imageID)
{
    if (rect.IsEmpty())
        return;
    TKRCountedPtr<TKRUIImage> image;
    KRGetUIImageByID(imageID, &image, 1.0f, 1.0f, KRNoTintIndex);
    if (!image)
        return;
    TKRUIImageDisplay display;
    display.SetImage(image.Get());
    TKRRect bounds;
    display.GetImageBounds(bounds);
    const int32_t w = bounds.right - bounds.left;
    const int32_t h = bounds.bottom - bounds.top;
    // The added 1 puts an odd spare pixel before the image: 16 wide in 0 to 25 starts at 5,
    // leaving 5 and 4.
    const int32_t left = (rect.left + rect.right - w + 1) / 2;
    const int32_t top = (rect.top + rect.bottom - h + 1) / 2;
    const TKRRect at(left, top, left + w, top + h);
    if (Meets(at, clip))
        display.Draw(context, at, &clip);
}

void DrawDropMark(IKRGraphicContext* context, uint32_t mark, int32_t insertLeft, const TKRRect& row,
                  int32_t right)
{
    // Other mark values draw nothing and leave the transparency untouched.
    if (mark == 1) {
        context->SetTransparency(kInsertMarkTransparency);
        context->FillRectWithColor(TKRRect(insertLeft, row.top, right, row.top + 3),
                                   KFSchemeRoleColor(kDropRole));
    } else if (mark == 2) {
        context->SetTransparency(kReplaceMarkTransparency);
        context->FillRectWithColor(TKRRect(0, row.top + 1, right, row.bottom),
                                   KFSchemeRoleColor(kDropRole));
    }
}

} // namespace ctdraw
