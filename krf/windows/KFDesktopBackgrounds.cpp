/*
 * Paints two kinds of background, each within the update rectangle it is given. The solid part
 * looks its colour up at each draw, so a changed scheme shows at the next redraw. The gradient
 * part lays down an opaque base first, the image or plain black, and then shades it. Their setters
 * invalidate the part, and drawing without a context does nothing.
 */
#include "windows/KFDesktopBackgrounds.h"

#include "KRGlobals.h"
#include "KRGradientFill.h"

TKFDesktopSolidPart::TKFDesktopSolidPart() : fRole(0) {}

void TKFDesktopSolidPart::Create(TKRCountedPtr<TKFDesktopSolidPart>& out)
{
    TKRCountedPtrOut<TKFDesktopSolidPart>(&out).AdoptNew(new TKFDesktopSolidPart);
}

void TKFDesktopSolidPart::SetFillRole(int32_t role)
{
    // Setting the same role again costs no redraw.
    if (role == fRole)
        return;
    fRole = role;
    Invalidate();
}

TKRColorRGB16 TKFDesktopSolidPart::GetFillColor() const
{
    return fRole == 0 ? TKRColorRGB16(0, 0, 0) : g_KRColorScheme.GetRoleColor(fRole);
}

void TKFDesktopSolidPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    context->FillRectWithColor(update, GetFillColor());
}

TKFDesktopGradientPart::TKFDesktopGradientPart() : fStart(0.0f), fEnd(0.0f), fVertical(true) {}

void TKFDesktopGradientPart::Create(TKRCountedPtr<TKFDesktopGradientPart>& out)
{
    TKRCountedPtrOut<TKFDesktopGradientPart>(&out).AdoptNew(new TKFDesktopGradientPart);
}

void TKFDesktopGradientPart::SetGradient(float start, float end, bool vertical)
{
    fStart = start;
    fEnd = end;
    fVertical = vertical;
    Invalidate();
}

void TKFDesktopGradientPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    const TKRColorRGB16 black(0, 0, 0);
    // The gradient only shades what lies below it: without its image the ground would
    // keep whatever a windoid that moved away left there, darker at each redraw.
    TKRUIImageDisplay image(GetImageDisplay());
    if (image.HasImage())
        TKFImagePart::DrawContent(context, update);
    else
        context->FillRectWithColor(update, black);
    TKRRect bounds;
    GetLocalBounds(bounds);
    // The gradient is measured over the full bounds, not the update rectangle, so a partial redraw
    // matches the shading around it.
    KRDrawGradient(context, update, bounds, black, black, fStart, fEnd, fVertical);
}
