// Drawing the explorer's tree pane: backgrounds, separators and the selection band,
// connector lines, rows with their small previews and popup boxes, the remove button
// and the drop marks.
#include <algorithm>

#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentTreeDrawingSupport.h"
#include "comsupportui/ComponentTreeExplorerPart.h"
#include "comsupportui/ComponentTreePart.h"
#include "parts/KFScalableImage.h"
#include "parts/KFSchemeColor.h"
#include "sharedimplementation/ParameterComponent.h"

using namespace ctdraw;

namespace {

// The class name's indent in its box, as the tree part draws it.
constexpr int32_t kTextIndent = 2;

} // namespace

// Works in passes over the rectangles that Layout placed: separators and selection bands first,
// connector lines and rows on top of them, then the remove button, and the drop marks last so that
// no row paints over them. Nodes without a row have an empty rowRect and are passed over in the
// first two passes. Without an explorer only the background is filled.
void TComponentTreeExplorerTreePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    context->SetTransparency(0);
    context->FillRectWithColor(update, KFSchemeRoleColor(kBackgroundRole));
    if (!fExplorer)
        return;
    TComponentTreeNodeArray& nodes = fExplorer->GetNodes();
    TKRRect local;
    GetLocalBounds(local);
    bool first = true;
    for (uint32_t i = 0; i < nodes.GetCount(); ++i) {
        TComponentTreeNode& n = nodes[i];
        if (!n.visible || n.rowRect.IsEmpty())
            continue;
        // The first row placed gets no separator. For the others the top pixel takes the separator
        // colour and the next one the highlight colour, across the whole pane rather than from the
        // row's indent.
        if (!first) {
            context->FillRectWithColor(
                TKRRect(local.left, n.rowRect.top, local.right, n.rowRect.top + 1),
                KFSchemeRoleColor(kSeparatorRole));
            context->FillRectWithColor(
                TKRRect(local.left, n.rowRect.top + 1, local.right, n.rowRect.top + 2),
                KFSchemeRoleColor(kHighlightRole));
        }
        first = false;
        // The band starts one pixel below the row's top, so it spares the separator and paints
        // over the highlight line, which has to be drawn before it.
        if (n.selected)
            context->FillRectWithColor(
                TKRRect(local.left, n.rowRect.top + 1, local.right, n.rowRect.top + 1 + fRowHeight),
                KFSchemeRoleColor(kSelectionRole));
    }
    for (uint32_t i = 0; i < nodes.GetCount(); ++i) {
        TComponentTreeNode& n = nodes[i];
        if (!n.visible || n.rowRect.IsEmpty())
            continue;
        TComponentTreeNode* p = n.GetParentNode();
        if (p && !n.isAddRow) {
            context->SetDefaultPen();
            // With the root's expander at 2 to 12 and rows 24 high, the line stands at x = (2 +
            // 12) / 2 - 1 = 6. For a first child at y 24 to 48 it runs from 24 - 7 = 17 down to
            // 36, then right to 12 + 4 = 16, inside the child's expander.
            const int32_t x = (p->expanderRect.left + p->expanderRect.right) / 2 - 1;
            const int32_t middle = (n.rowRect.top + n.rowRect.bottom) / 2;
            context->DrawLine(x, p->expanderRect.bottom - 7, x, middle);
            context->DrawLine(x, middle, n.expanderRect.left + 4, middle);
        }
        DrawRow(context, n, update);
    }
    DrawImageCentred(context, update, fRemoveButtonRect, KRComponentTreeRemoveImage);
    // Kept and put back after the loop, so that whatever the marks set does not carry over to
    // later drawing.
    const float transparency = context->GetTransparency();
    for (uint32_t i = 0; i < nodes.GetCount(); ++i) {
        const TComponentTreeNode& n = nodes[i];
        DrawDropMark(context, n.dropMark, n.fullRect.left, n.rowRect, local.right);
    }
    context->SetTransparency(transparency);
}

void TComponentTreeExplorerTreePart::DrawRow(IKRGraphicContext* context, TComponentTreeNode& node,
                                             const TKRRect& clip)
{
    // An inverted popup box marks a line without a row of its own.
    if (node.popupRect.right < node.popupRect.left || node.popupRect.bottom < node.popupRect.top)
        return;
    TKRRect local;
    GetLocalBounds(local);
    TKRRect band = node.rowRect;
    band.right = local.right - 2;
    if (!Meets(band, clip))
        return;
    IComponentParameters* c = node.component;
    if (c && node.hasChildRows)
        DrawImageCentred(context, clip, node.expanderRect,
                         c->GetOption0() ? KRComponentTreeExpandedImage
                                         : KRComponentTreeCollapsedImage);
    if (TKRUIImage* preview = fExplorer->GetSmallPreview(&node, true)) {
        TKRUIImageDisplay display;
        display.SetImage(preview);
        TKRRect bounds;
        display.GetImageBounds(bounds);
        // Only the image's extent counts, and it is centred in the preview box. For a box from 11
        // to 32 and an image 16 wide, left is (11 + 32 - 16 + 1) / 2 = 14, so the odd pixel goes
        // to the left side.
        const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
        const int32_t left = (node.previewRect.left + node.previewRect.right - w + 1) / 2;
        const int32_t top = (node.previewRect.top + node.previewRect.bottom - h + 1) / 2;
        display.Draw(context, TKRRect(left, top, left + w, top + h), &clip);
    }
    if (node.listParamId && !node.addRect.IsEmpty())
        DrawImageCentred(context, clip, node.addRect, KRComponentTreeAddImage);
    TKRTextStyle style;
    style.standardStyle = kLabelTextStyle;
    context->SetTextStyle(style);
    context->SetTextColor(KFSchemeRoleColor(kTextRole));
    context->DrawTextInRect(node.labelRect, node.own.label, 1, 4);

    // Same condition as popupUsable in DispatchMouseDown: a root whose class is fixed shows its
    // name without frame and arrow, because a click there opens no popup.
    if (fExplorer->GetCanChangeRoot() || node.GetParentNode()) {
        const TKRRect frame = Inset(node.popupRect, 2, 4);
        for (TKFScalableImage* image : {fPopupFrame.Get(), fPopupFrameOver.Get()})
            if (image) {
                image->SetBounds(frame);
                image->Draw(context, clip);
            }
        TKRRect arrow = node.popupRect;
        // The arrow is centred in the last 20 pixels of the box, or in the whole box when that is
        // narrower.
        arrow.left = std::max(arrow.left, arrow.right - 20);
        DrawImageCentred(context, clip, arrow, KRComponentTreePopupArrowImage);
    }
    TKRDynamicString name;
    if (c)
        c->GetName(name);
    else
        KRGetIndexedStringCurrent(name, KRChooserStringList, 1);
    context->DrawTextInRect(Inset(node.popupRect, kTextIndent, 2), name, 1, 4);
}

void TComponentTreeExplorerTreePart::DrawImageCentred(IKRGraphicContext* context,
                                                      const TKRRect& clip, const TKRRect& rect,
                                                      int16_t imageID)
{
    // The namespace must be spelled out: the plain name would find this member first and call it
    // without end.
    ctdraw::DrawImageCentred(context, clip, rect, imageID);
}
