// Drawing the component tree part: backgrounds, divider, connector lines, rows, the
// remove button and the drop marks.
#include <algorithm>

#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentTreeDrawingSupport.h"
#include "comsupportui/ComponentTreePart.h"
#include "parts/KFScalableImage.h"
#include "parts/KFSchemeColor.h"
#include "sharedimplementation/ParameterComponent.h"

using namespace ctdraw;

namespace {

constexpr int32_t kSelectedTextRole = 31; // 'TxVD'

} // namespace

// Paints backgrounds only; text, images and drop marks wait for DrawInContext, which puts them
// over what the base class draws. A negative fDivider skips the plain fill, but the row
// backgrounds are painted either way.
void TComponentTreePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    if (fDivider >= 0) {
        TKRRect local;
        GetLocalBounds(local);
        context->FillRectWithColor(local, KFSchemeRoleColor(kBackgroundRole));
    }
    DrawRowBackgrounds(context, update);
}

void TComponentTreePart::DrawInContext(IKRGraphicContext* context, const TKRRect& update)
{
    TComponentTreePartCommon::DrawInContext(context, update);
    if (!context || !IsVisible())
        return;
    // The children left the context bound to the last of them.
    BindGraphicContext(context);
    TKRRect local;
    GetLocalBounds(local);
    TKRRect clip = update;
    if (!clip.Intersect(local, true))
        return;
    context->ClipToRect(clip);
    DrawDivider(context, clip);

    TKRRect tree = clip;
    // The rows end at the divider. With a clip from 0 to 300 and fDivider 120 the tree gets 0 to
    // 120; with fDivider -1 the right edge falls left of 0 and the rows are skipped.
    tree.right = std::min(tree.right, fDivider);
    if (tree.right > tree.left) {
        // The narrower clip lasts only for this block: the remove button and the drop marks, drawn
        // afterwards, may reach past the divider.
        TKRSaveOriginAndClip saved(context);
        context->ClipToRect(tree);
        DrawTreeAndRows(context, tree);
    }
    DrawImageCentred(context, clip, fRemoveButtonRect, KRComponentTreeRemoveImage);
    DrawDropMarks(context, clip);
}

void TComponentTreePart::DrawDivider(IKRGraphicContext* context, const TKRRect& clip)
{
    if (fDivider < 0)
        return;
    uint32_t mode = 0, pattern = 0, width = 0;
    TKRColorRGB16 pen;
    // Pen and transparency are read first and put back after the line, so the separator's pen of
    // width 2 does not carry over into the drawing that follows.
    context->GetPen(mode, pattern, width, pen);
    const float transparency = context->GetTransparency();
    context->SetPen(4, 0, 2, KFSchemeRoleColor(kSeparatorRole));
    context->DrawLine(fDivider, clip.top, fDivider, clip.bottom);
    context->SetPen(mode, pattern, width, pen);
    context->SetTransparency(transparency);
}

void TComponentTreePart::DrawTreeAndRows(IKRGraphicContext* context, const TKRRect& clip)
{
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
        TComponentTreeNode& n = fNodes[i];
        TComponentTreeNode* p = n.GetParentNode();
        // A child is joined to its parent by a vertical line down to the middle of its row and a
        // horizontal one to its expander. With a parent expander from 10 to 26 the vertical line
        // stands at x = 17. The lines come before DrawRow so that the row's expander image lands
        // over their end.
        if (p && !n.isAddRow) {
            context->SetDefaultPen();
            const int32_t x = (p->expanderRect.left + p->expanderRect.right) / 2 - 1;
            const int32_t middle = (n.rowRect.top + n.rowRect.bottom) / 2;
            context->DrawLine(x, p->expanderRect.bottom - 7, x, middle);
            context->DrawLine(x, middle, n.expanderRect.left + 7, middle);
        }
        DrawRow(context, &n, clip);
    }
}

void TComponentTreePart::DrawRow(IKRGraphicContext* context, TComponentTreeNode* node,
                                 const TKRRect& clip)
{
    // A row whose popup rectangle has its sides the wrong way round is left out; one of zero width
    // or height still passes.
    if (!node || node->popupRect.right < node->popupRect.left ||
        node->popupRect.bottom < node->popupRect.top)
        return;
    TKRRect row = node->rowRect;
    row.right = fDivider - 2;
    if (!Meets(row, clip))
        return;
    IComponentParameters* c = node->component;
    const bool sub = c && c->HasSubComponents();
    const int16_t expander = sub && c->GetOption0() ? KRComponentTreeExpandedImage
                             : sub                  ? KRComponentTreeCollapsedImage
                                                    : KRComponentTreeLeafImage;
    DrawImageCentred(context, clip, node->expanderRect, expander);
    if (node->listParamId) {
        if (!node->addRect.IsEmpty())
            DrawImageCentred(context, clip, node->addRect, KRComponentTreeAddImage);
    } else {
        context->SetTextColor(KFSchemeRoleColor(node->selected ? kSelectedTextRole : kTextRole));
    }
    TKRTextStyle style;
    style.standardStyle = kLabelTextStyle;
    context->SetTextStyle(style);
    context->DrawTextInRect(node->labelRect, node->own.label, 1, 4);

    const TKRRect frame = Inset(node->popupRect, 2, 4);
    // The two frame images serve one row after another, so their bounds must be set before each
    // draw. fPopupFrameOver comes second and lies on top.
    for (TKFScalableImage* image : {fPopupFrame.Get(), fPopupFrameOver.Get()})
        if (image) {
            image->SetBounds(frame);
            image->Draw(context, clip);
        }
    TKRDynamicString name;
    if (c)
        c->GetName(name);
    else
        KRGetIndexedStringCurrent(name, KRChooserStringList, 1);
    context->DrawTextInRect(Inset(node->popupRect, 2, 2), name, 1, 4);
    TKRRect arrow = node->popupRect;
    // The arrow takes the last 20 units of the popup; in a narrower one, say 100 to 110, the left
    // edge stays at 100 instead of going to 90.
    arrow.left = std::max(arrow.left, arrow.right - 20);
    DrawImageCentred(context, clip, arrow, KRComponentTreePopupArrowImage);
}

void TComponentTreePart::DrawRowBackgrounds(IKRGraphicContext* context, const TKRRect& clip)
{
    TKRRect local;
    GetLocalBounds(local);
    // A rule two units high: the separator colour at y and the highlight colour right below it.
    auto lines = [&](int32_t y, int32_t left) {
        context->FillRectWithColor(TKRRect(left, y, local.right, y + 1),
                                   KFSchemeRoleColor(kSeparatorRole));
        context->FillRectWithColor(TKRRect(left, y + 1, local.right, y + 2),
                                   KFSchemeRoleColor(kHighlightRole));
    };
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
        TComponentTreeNode& n = fNodes[i];
        const TKRRect band(local.left, n.rowRect.top, local.right, n.rowRect.bottom);
        if (!Meets(band, clip) || (!n.GetParentNode() && n.rowRect.IsEmpty()))
            continue;
        lines(n.rowRect.top, local.left);
        if (n.interfaceAfterChildren && n.rowPart) {
            TKRRect ui;
            n.rowPart->GetBoundsInParent(ui);
            // The rule takes the last two units of the row's part: with a bottom of 200 it fills
            // 198 and 199.
            lines(ui.bottom - 2, local.left);
        }
        // The selection starts one unit down, so for a row from 40 to 60 the separator at 40 stays
        // visible while the highlight line at 41 is covered.
        if (n.selected)
            context->FillRectWithColor(
                TKRRect(local.left, n.rowRect.top + 1, local.right, n.rowRect.bottom),
                KFSchemeRoleColor(kSelectionRole));
    }
}

void TComponentTreePart::DrawDropMarks(IKRGraphicContext* context, const TKRRect&)
{
    TKRRect local;
    GetLocalBounds(local);
    const float transparency = context->GetTransparency();
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
        const TComponentTreeNode& n = fNodes[i];
        DrawDropMark(context, n.dropMark, n.rowRect.left, n.rowRect, local.right);
    }
    context->SetTransparency(transparency);
}

void TComponentTreePart::DrawImageCentred(IKRGraphicContext* context, const TKRRect& clip,
                                          const TKRRect& rect, int16_t imageID)
{
    // The namespace must be spelled out: inside the member the plain name finds the member itself,
    // and the call would recurse without end.
    ctdraw::DrawImageCentred(context, clip, rect, imageID);
}
