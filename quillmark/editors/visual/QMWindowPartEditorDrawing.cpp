// The window's editing overlay, drawn over the edited tree: part frames and ID labels,
// the selection frames and handles, the drop highlight and the marquee; and the
// rectangles each of them invalidates as it changes.
#include <algorithm>
#include <cstdio>

#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRString.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"

namespace {

// The ranges are half-open, so rectangles that merely touch along an edge do not meet, and an
// empty rectangle meets nothing.
bool Meets(const TKRRect& a, const TKRRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Nothing checks that the two overlap: without a Meets test first the result can have its left
// beyond its right.
TKRRect Common(const TKRRect& a, const TKRRect& b)
{
    return TKRRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom));
}

// The overlay's colours, taken once by the first window made.
struct TOverlayColors {
    bool set = false;
    TKRColorRGB16 selection, handles, highlight, frames, labelText, labelBack;
};
TOverlayColors g_OverlayColors;

// Channels are 16 bits wide, so full strength is 0xFFFF, not 0xFF.
TKRColorRGB16 Rgb(uint16_t r, uint16_t g, uint16_t b)
{
    TKRColorRGB16 c;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

} // namespace

// Later calls return at the flag, so the colours stay as the first call set them. Until that call
// the overlay would draw with whatever TKRColorRGB16 holds by default.
void QMSetOverlayColors()
{
    if (g_OverlayColors.set)
        return;
    g_OverlayColors.selection = Rgb(0, 0, 0xFFFF);
    g_OverlayColors.handles = Rgb(0, 0xFFFF, 0);
    g_OverlayColors.highlight = Rgb(0, 0x8888, 0xAAAA);
    g_OverlayColors.frames = Rgb(0, 0, 0);
    g_OverlayColors.labelText = Rgb(0xFFFF, 0, 0);
    g_OverlayColors.labelBack = Rgb(0xFFFF, 0xFFFF, 0xFFFF);
    g_OverlayColors.set = true;
}

// IDs above 0x41414141 are read as four characters, high byte first: 0x62746E31 gives "btn1".
// Smaller and negative IDs print in decimal; the longest, -2147483648, takes 12 bytes with its
// terminator and fits the buffer.
TKRDynamicString QMPartIDLabel(int32_t id)
{
    char text[16];
    if (id > 0x41414141) {
        const uint32_t u = uint32_t(id);
        text[0] = char(u >> 24);
        text[1] = char(u >> 16);
        text[2] = char(u >> 8);
        text[3] = char(u);
        text[4] = 0;
    } else {
        snprintf(text, sizeof text, "%ld", long(id));
    }
    return TKRDynamicString(text);
}

// Centres the label on the part with a margin of 2 on each side. For bounds (0, 0, 100, 40), label
// width 26, ascent 9 and descent 3, the box is 30 by 16 and lands at (35, 12, 65, 28). It is not
// held to the bounds, so on a small part it sticks out.
TKRRect QMPartIDLabelBox(const TKRRect& bounds, int32_t labelWidth, int32_t ascent, int32_t descent)
{
    const int32_t width = labelWidth + 4;
    const int32_t height = ascent + descent + 4;
    const int32_t left = bounds.left + (bounds.right - bounds.left) / 2 - width / 2;
    const int32_t top = bounds.top + (bounds.bottom - bounds.top) / 2 - height / 2;
    return TKRRect(left, top, left + width, top + height);
}

void TQMWindowPartEditorInterface::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    // The base class draws first, so the overlay lies on top of what it draws.
    TQMEditorWindow::DrawInContext(context, update);
    if (!context || !fEditedRoot || !IsShown())
        return;
    // The update comes in this window's coordinates; clips and the parts' bounds are in
    // the root's, which differ as soon as the window stands anywhere but the root's corner.
    TKRRect updateInRoot = update;
    LocalToRootRect(updateInRoot);
    TKRSavePen pen(context);
    TKRSaveColors colors(context);
    TKRSaveOriginAndClip clip(context);
    BindGraphicContext(context);
    context->ClipToRect(updateInRoot);
    // Frames, labels and the drop highlight are drawn at the parts' bounds in the root.
    context->SetOrigin(TKRPoint(0, 0));
    TKRSaveFont font(context);
    {
        // DrawPartOverlay wants the update in the coordinates of the part it is given, because it
        // compares it with the children's bounds in that part.
        TKRRect inRoot = updateInRoot;
        fEditedRoot->RootToLocalRect(inRoot);
        DrawPartOverlay(fEditedRoot.Get(), context, inRoot);
    }
    for (uint32_t i = 0; i < fSelection->GetCount(); ++i)
        DrawSelectionFrame((*fSelection)[i], context, true, &updateInRoot);
    if (fDropHighlight) {
        TKRRect bounds;
        fDropHighlight->GetBoundsInRoot(bounds);
        if (Meets(bounds, updateInRoot)) {
            // DrawSelectionFrame binds the context to each selected part, so binding, clip and
            // origin are set again before drawing in root coordinates.
            BindGraphicContext(context);
            context->ClipToRect(updateInRoot);
            context->SetOrigin(TKRPoint(0, 0));
            // Its scope ends with this block, which keeps the thick highlight pen away from the
            // marquee below.
            TKRSavePen highlightPen(context);
            context->SetPen(KRPenModeCopy, KRPenPatternSolid, 3, g_OverlayColors.highlight);
            // Inset 2 and pen width 3 come to 5, within the 6 that SetDropHighlight invalidates
            // along each edge. Raising either value here means raising it there too.
            context->FrameRect(
                TKRRect(bounds.left + 2, bounds.top + 2, bounds.right - 2, bounds.bottom - 2));
        }
    }
    // The marquee is kept in this window's coordinates.
    if (!fMarquee.IsEmpty() && Meets(fMarquee, update)) {
        // The origin may still be the root's (0, 0) from above; the marquee needs this window's
        // own, so the context is bound again.
        BindGraphicContext(context);
        context->ClipToRect(updateInRoot);
        context->FrameRect(fMarquee);
    }
}

// Draws the part, then recurses into its children, so a child's frame and label lie over its
// parent's. Drawing uses bounds in the root, while the update is in this part's own coordinates
// and serves to skip children.
void TQMWindowPartEditorInterface::DrawPartOverlay(TKFLeafPart* part, IKRGraphicContext* context,
                                                   const TKRRect& update)
{
    TKRSavePen pen(context);
    TKRRect bounds;
    part->GetBoundsInRoot(bounds);
    if (fShowFrames) {
        context->SetPen(KRPenModeCopy, KRPenPatternDashed, 1, g_OverlayColors.frames);
        context->FrameRect(bounds);
    }
    if (fShowPartIDs) {
        TKRSaveFont font(context);
        context->SetTextColor(g_OverlayColors.labelText);
        context->SetBackColor(g_OverlayColors.labelBack);
        // The style has to be set before the measuring below, since text width, ascent and descent
        // depend on it.
        context->SetTextStyle(g_KRDefaultTextStyle);
        const TKRDynamicString label = QMPartIDLabel(part->GetPartID());
        TKRFontInfo info;
        context->GetFontInfo(info);
        const TKRRect box = QMPartIDLabelBox(bounds, int32_t(context->GetTextWidth(label)),
                                             info.ascent, info.descent);
        context->DrawTextInRect(box, label, 2, 7);
    }
    if (!part->IsNodePart())
        return;
    // The counted copy keeps the children alive through the recursion, even if the node's own list
    // changes.
    TKRCountedPtrArray<TKFLeafPart> children;
    children = static_cast<TKFNodePart*>(part)->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (!child)
            continue;
        TKRRect childBounds;
        child->GetBoundsInParent(childBounds);
        // A child outside the update is skipped together with its whole subtree.
        if (!Meets(childBounds, update))
            continue;
        // Converted in a copy, because the next sibling still needs the update in the parent's
        // coordinates.
        TKRRect inChild = update;
        child->ParentToLocalRect(inChild);
        DrawPartOverlay(child, context, inChild);
    }
}

void TQMWindowPartEditorInterface::DrawSelectionFrame(const QMSelectionEntry& entry,
                                                      IKRGraphicContext* context, bool draw,
                                                      const TKRRect* update)
{
    TKFLeafPart* part = entry.part.Get();
    if (!part)
        return;
    TKRRect local;
    part->GetLocalBounds(local);
    TKRRect inRoot;
    part->GetBoundsInRoot(inRoot);
    // This test also guarantees that Common below gets two rectangles that overlap. Without an
    // update nothing is skipped and the clip is the whole part.
    if (update && !Meets(inRoot, *update))
        return;
    // With draw false the part's full local area is invalidated and no context is needed.
    if (!draw) {
        part->InvalidateRect(local);
        return;
    }
    if (!context)
        return;
    TKRSavePen pen(context);
    TKRSaveColors colors(context);
    TKRSaveOriginAndClip clip(context);
    // After binding to the part, the frame and handles are given in its local coordinates, while
    // the clip stays in the root's.
    part->BindGraphicContext(context);
    context->ClipToRect(update ? Common(*update, inRoot) : inRoot);
    TKRColorRGB16 penColour;
    uint32_t mode, pattern, width;
    // The current pen is read back so that its colour alone changes; mode, pattern and width carry
    // over.
    context->GetPen(mode, pattern, width, penColour);
    context->SetPen(mode, pattern, width, g_OverlayColors.selection);
    context->FrameRect(local);
    // Relies on the handle constants running without gaps from top left to bottom right. The
    // handles are filled after the frame, so they cover its line.
    for (int32_t handle = QMHandleTopLeft; handle <= QMHandleBottomRight; ++handle)
        context->FillRectWithColor(QMHandleRect(local, handle), g_OverlayColors.handles);
}

// Invalidates the four handles and the four lines of width 1 between them, so the inside of the
// part is not repainted. The pieces have to match what DrawSelectionFrame draws, or remains of the
// old frame stay on screen.
void TQMWindowPartEditorInterface::InvalidateSelectionFrame(const QMSelectionEntry& entry)
{
    TKFLeafPart* part = entry.part.Get();
    if (!part)
        return;
    TKRRect b;
    part->GetLocalBounds(b);
    const int32_t s = QMHandleSide;
    const TKRRect pieces[] = {
        QMHandleRect(b, QMHandleTopLeft),
        QMHandleRect(b, QMHandleTopRight),
        QMHandleRect(b, QMHandleBottomLeft),
        QMHandleRect(b, QMHandleBottomRight),
        TKRRect(b.left + s, b.top, b.right - s, b.top + 1),
        TKRRect(b.left + s, b.bottom - 1, b.right - s, b.bottom),
        TKRRect(b.left, b.top + s, b.left + 1, b.bottom - s),
        TKRRect(b.right - 1, b.top + s, b.right, b.bottom - s),
    };
    // Through the screen into this window: a part inside a window root belongs to that
    // window's coordinates, and the editor repaints it.
    for (TKRRect piece : pieces) {
        part->LocalToScreenRect(piece);
        ScreenToLocalRect(piece);
        InvalidateRect(piece);
    }
}

// Invalidates four strips along the inside of the rectangle, a wide at the sides and b high at top
// and bottom. For (10, 10, 110, 60) with 2 and 2 the top strip is (10, 10, 110, 12) and the right
// one (108, 10, 110, 60).
void TQMWindowPartEditorInterface::InvalidateBorder(const TKRRect& r, int32_t a, int32_t b)
{
    InvalidateRect(TKRRect(r.left, r.top, r.right, r.top + b));
    InvalidateRect(TKRRect(r.left, r.top, r.left + a, r.bottom));
    InvalidateRect(TKRRect(r.left, r.bottom - b, r.right, r.bottom));
    InvalidateRect(TKRRect(r.right - a, r.top, r.right, r.bottom));
}

// An empty rectangle means no marquee. The old border is invalidated before the new value replaces
// it, otherwise the old outline would remain.
void TQMWindowPartEditorInterface::SetMarquee(const TKRRect& marquee)
{
    if (marquee == fMarquee)
        return;
    if (!fMarquee.IsEmpty())
        InvalidateBorder(fMarquee, 2, 2);
    fMarquee = marquee;
    if (!fMarquee.IsEmpty())
        InvalidateBorder(fMarquee, 2, 2);
}

void TQMWindowPartEditorInterface::SetDropHighlight(TKFLeafPart* part)
{
    // The border is invalidated in this window's coordinates, through the screen.
    TKRRect bounds;
    // The old part's bounds must be taken before fDropHighlight changes. Passing null just removes
    // the highlight.
    if (fDropHighlight) {
        bounds = QMScreenBounds(fDropHighlight.Get());
        ScreenToLocalRect(bounds);
        InvalidateBorder(bounds, 6, 6);
    }
    fDropHighlight = part;
    if (fDropHighlight) {
        bounds = QMScreenBounds(fDropHighlight.Get());
        ScreenToLocalRect(bounds);
        InvalidateBorder(bounds, 6, 6);
    }
}
