// The resolved text style: what the editor's drawing hands the graphic context.
#include "parts/KFLeafPart.h"

void TKFLeafPart::GetResolvedTextStyle(TKRTextStyle& style) const
{
    style.Assign(fPartInfo.textStyle);
    if (style.standardStyle == -1)
        return;
    const TKRTextStyle* entry = KRGetStandardTextStyle(style.standardStyle);
    if (!entry)
        return;
    const TKRTextStyle base = *entry;
    TKRString63 name;
    base.GetFontName(name);
    if (name.IsEmpty())
        return;
    // A style that follows keeps no size or face of its own (65535 and 0 stand for
    // "the standard style's"): standing alone it would keep those instead.
    const bool following = !style.IsResolved();
    const uint16_t size = style.GetSize();
    const uint16_t face = style.GetFace();
    style.SetFontName(name);
    if (following && style.standardStyle == -1) {
        style.size = size;
        style.face = face;
    }
}
