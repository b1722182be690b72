// The dialogoid's button bar: a strip under the content whose buttons sit in a node
// centred in its lower row, the latest button leftmost.
#include <algorithm>

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRTextStyle.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr const char* kSourcePath = "krf/KFWindoidAdornments";
// Handed to KRThrow in place of __LINE__, so the number reported does not shift when lines are
// added above the throw.
constexpr int32_t kLineNoSkipPanel = 2410;
constexpr int32_t kCornerRadius = 7;
// The button node before its first button, and where it starts.
const TKRPoint kNodeSize(7, TKFButtonBarAdornment::kRowHeight);
const TKRPoint kNodePosition(3, 12);
// Added after the node is centred, in LayoutBar as well as in AddButton, so both put the node at
// the same offset from the centre.
constexpr int32_t kNodeDrop = 2;

} // namespace

const char TKFButtonBarAdornment::kClassName[] = "TKFButtonBarAdornment";

TKFButtonBarAdornment::TKFButtonBarAdornment()
    : TKFWindoidAdornment(kInvalidatesWhole | kTakesMouse)
{
}

void TKFButtonBarAdornment::Create(TKRCountedPtr<TKFButtonBarAdornment>& out)
{
    TKRCountedPtrOut<TKFButtonBarAdornment>(&out).AdoptNew(new TKFButtonBarAdornment);
}

const char* TKFButtonBarAdornment::GetClassName() { return kClassName; }

// Makes the node at the first request. Until then fButtonNode is null, which LayoutBar takes as a
// bar without buttons. The local counted pointer lets go on return, so the node has to be a child
// of the bar by then.
TKFNodePart* TKFButtonBarAdornment::GetButtonNode()
{
    if (fButtonNode)
        return fButtonNode;
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    AddChild(node);
    node->SetSize(kNodeSize, false, false);
    node->SetPosition(kNodePosition, false, false);
    fButtonNode = node.Get();
    return fButtonNode;
}

// The bar's place comes from the windoid's client rectangle and not from its own constraints, so
// it is laid out again after the base class has done its part. The base's result is passed on
// unchanged.
bool TKFButtonBarAdornment::ParentBoundsChanged(const TKRRect& oldParentBounds,
                                                const TKRRect& newParentBounds, bool invalidate)
{
    const bool result =
        TKFNodePart::ParentBoundsChanged(oldParentBounds, newParentBounds, invalidate);
    LayoutBar(invalidate);
    return result;
}

void TKFButtonBarAdornment::LayoutBar(bool invalidate)
{
    TKFWindoidPart* windoid = KFWindoidOf(GetTopBaseWindowPtr());
    if (!windoid)
        return;
    TKRRect client;
    windoid->GetClientRect(client);
    // The client rectangle is converted from screen coordinates before the bar is placed by it.
    windoid->ScreenToLocalRect(client);
    // The bar sticks out one pixel on either side: a client from x 10 to 210 with its bottom at
    // 120 gives a bar at (9, 120) that is 202 wide.
    SetPosition(TKRPoint(client.left - 1, client.bottom), invalidate, false);
    // The second row needs the skip panel and a button node together. With the panel alone the bar
    // keeps one row.
    const int32_t rows = fSkipPanelAdded && fButtonNode ? 2 : 1;
    SetSize(TKRPoint(client.right - client.left + 2, rows * kRowHeight), invalidate, false);
    if (!fButtonNode)
        return;
    TKRRect row;
    GetLocalBounds(row);
    // The panel sits at the top of the bar, so the node is centred in what lies below the first
    // row.
    if (fSkipPanelAdded)
        row.top = kRowHeight;
    TKRRect node;
    fButtonNode->GetBoundsInParent(node);
    node.CenterOn(row);
    node.Offset(0, kNodeDrop);
    fButtonNode->SetBounds(node, true, false);
}

void TKFButtonBarAdornment::AddButton(const TKRString& title, int32_t partID, int32_t)
{
    TKFNodePart* node = GetButtonNode();
    TKRCountedPtr<TKFTextButtonPart> button;
    TKFTextButtonPart::Create(button);
    // Anchored right: as the node grows to the left the buttons keep their places.
    TKFConstraints constraints = button->GetPartInfo().constraints;
    constraints.stickRight = 1;
    button->SetConstraints(constraints);
    button->SetPartID(partID);
    button->SetTitle(title);

    const TKRTextStyle& style = button->GetPartInfo().textStyle;
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContextRef(context);
    // Without a drawing context the title is measured by the free function, so a button can be
    // added before there is anything to draw into. The cast drops any fraction.
    const int32_t measured =
        static_cast<int32_t>(context ? context->GetTextWidthWithStyle(title, style)
                                     : KRMeasureTextWidthWithStyle(title, style));
    const int32_t width = std::max(measured + kButtonPadding, kMinButtonWidth);

    TKRRect nodeBounds;
    node->GetBoundsInParent(nodeBounds);
    // Moving the left edge alone widens the node by one button and one gap. With a button of 80
    // and a gap of 8, for example, the first node goes from 7 to 95 wide.
    nodeBounds.left -= width + kButtonGap;
    TKRRect local;
    GetLocalBounds(local);
    nodeBounds.CenterOn(local);
    nodeBounds.Offset(0, kNodeDrop);
    node->SetBounds(nodeBounds, true, true);

    // Placed after the node has grown, so it stays where it is put: leftmost.
    TKRPoint nodeSize;
    node->GetSize(nodeSize);
    // The button is 24 high and ends 2 above the node's bottom: in a node 40 high it would span 14
    // to 38.
    const int32_t bottom = nodeSize.y - 2;
    node->AddChild(button);
    button->SetBounds(TKRRect(kButtonGap, bottom - 24, kButtonGap + width, bottom), true, false);
}

// Works once: a later call returns early and leaves the check value as it was, even when it passes
// another one.
void TKFButtonBarAdornment::AddSkipPanel(bool value)
{
    if (fSkipPanelAdded)
        return;
    TKRCountedPtr<TKFLeafPart> panel;
    KFLoadPartFromResource(KFCode("Node"), kSkipPanelID, &panel, false);
    // Thrown before the flag is set, so after a failed load the bar still counts one row and the
    // call can be repeated.
    if (!panel)
        KRThrow(KRErrBadParameter, kSourcePath, kLineNoSkipPanel);
    fSkipPanelAdded = 1;
    AddChild(panel);
    panel->SetPosition(TKRPoint(0, 0), true, false);
    if (TKFLeafPart* skip = FindPartByIDPtr(kSkipPartID, nullptr)) {
        // SetValue is given an address and a type code, so the bool is first copied into a byte of
        // its own.
        const uint8_t flag = value;
        skip->SetValue(&flag, KFValueTypeBool, true, true);
    }
}

void TKFButtonBarAdornment::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKRRect local;
    GetLocalBounds(local);
    const TKRColorRGB16& fill = SchemeColour(KFCode("BkLi"));
    TKRSavePen savedPen(context);
    context->SetPenColor(SchemeColour(KFCode("BkVD")));
    // The rounded shape reaches above the bar, so only its lower corners show round.
    context->FillRoundRectWithColor(
        TKRRect(local.left + 1, local.top - kCornerRadius, local.right - 2, local.bottom - 1), fill,
        kCornerRadius);
    // Squares off the sides above the corners. In a bar 40 high this fills rows 0 to 33 and leaves
    // the last 7 to the rounded shape.
    context->FillRectWithColor(
        TKRRect(local.left, local.top, local.right, local.bottom - kCornerRadius), fill);
    // Drawn after both fills, which would otherwise cover the line.
    context->FrameRoundRect(
        TKRRect(local.left, local.top - kCornerRadius, local.right - 1, local.bottom - 1),
        kCornerRadius);
}
