/*
 * Runs one section: its title and state, the children with a special role, the click that opens or
 * closes it, and its tokens. A click goes through ToggleCollapseState to SetCollapseState, which
 * swaps the content and collapsed parts and ends in Refresh to fit the size. The content,
 * collapsed and header parts are children named by bare pointers, which RemoveChild clears when
 * one leaves. A setter that changes the header lays it out before it places the content. When
 * reading, the tokens only store values, and ReadSubParts then does the layout.
 */
#include "lists/KFCollapsiblePart.h"

#include "KRGlobals.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "parts/KFContainerMessages.h"

const KRInterfaceId g_KFCollapsiblePartInterfaceID =
    KRMakeInterfaceId(0x033D0B52, 0x3236, 0x11D2, 0x81, 0x71, 0x00, 0x60, 0x08, 0x96, 0x53, 0x92);

namespace {

// 'BkVD', the scheme's very dark background.
constexpr int32_t kHandleRole = 25;
// Full strength of a 16-bit colour channel; three of them make the gradient header's white title.
constexpr uint16_t kFull = 0xFFFF;
constexpr int32_t kTitleStyle = 2;

} // namespace

const char TKFCollapsiblePart::kClassName[] = "TKFCollapsiblePart";

TKFCollapsiblePart::TKFCollapsiblePart()
    : fUseFirstChild(0), fFillHeader(1), fContentPart(nullptr), fCollapsedPart(nullptr),
      fHeaderStyle(KFHeaderStyleGradient), fOwnerList(nullptr),
      fCollapseState(KFCollapseStateExpanded), fHeaderRect(0, 0, 0, 0), fTitleRect(0, 0, 0, 0),
      fArrowRect(0, 0, 0, 0), fBodyRect(0, 0, 0, 0), fCollapsible(1),
      fHandleFill(0, 0, 0, kHandleRole), fTextFill(kFull, kFull, kFull, 0),
      fCollapsedPlacementPending(0), fArrowOffset(0), fSizing(0), fSizingAsRead(0),
      fHeaderPart(nullptr)
{
    // Comes before the layout because the header's height depends on the title's text height.
    // Without a standard style the text style keeps its own default.
    if (const TKRTextStyle* standard = KRGetStandardTextStyle(kTitleStyle))
        fTextStyle = *standard;
    ComputeHeaderLayout();
    // With no content yet, this works out the body and sizes the part, and the next call only
    // stores the state. Virtual calls made in a constructor reach this class's versions, not a
    // subclass's.
    SetContentPart(nullptr);
    SetCollapseState(KFCollapseStateExpanded, false);
    SetCursorID(-1);
}

void TKFCollapsiblePart::Create(TKRCountedPtr<TKFCollapsiblePart>& out)
{
    TKRCountedPtrOut<TKFCollapsiblePart>(&out).AdoptNew(new TKFCollapsiblePart);
}

TKFCollapsiblePart::~TKFCollapsiblePart() = default;

// ---- counting and identity

KRErr TKFCollapsiblePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // The slot must point to a counted pointer of exactly this interface type, as the cast cannot
    // check it. Outside the editor build, or with a null slot, the node part answers.
    if (KFIsEditorBuild() && id == g_KFCollapsiblePartInterfaceID && slot) {
        *static_cast<TKRCountedPtr<IKFCollapsiblePart>*>(slot) = AsCollapsible();
        return KRNoErr;
    }
    return TKFNodePart::QueryInterface(id, slot);
}

uint32_t TKFCollapsiblePart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFCollapsiblePart::Release() { return TKFNodePart::Release(); }

const char* TKFCollapsiblePart::GetClassName() { return kClassName; }

void TKFCollapsiblePart::SpareHook(int32_t) {}

void TKFCollapsiblePart::ReservedHook1() {}

void TKFCollapsiblePart::ReservedHook2() {}

void TKFCollapsiblePart::ReservedHook3() {}

// With fArrowOffset at 12, the layout gets 12 in the editor build and 0 otherwise, while
// GetHeaderExtraWidth reports 12 in both.
int32_t TKFCollapsiblePart::ArrowOffset() const { return KFIsEditorBuild() ? fArrowOffset : 0; }

// ---- title, flags and state

void TKFCollapsiblePart::Configure(const TKRString& title, IKFPart* content, int32_t state)
{
    SetTitle(title, false);
    // The state goes in before the content, so that SetContentPart finds it and can hide a new
    // content part before adding it. At this point it still acts on the old content part, if there
    // is one.
    SetCollapseState(state, true);
    SetContentPart(content);
}

void TKFCollapsiblePart::GetTitle(TKRString& title) { title = fTitle; }

void TKFCollapsiblePart::SetTitle(const TKRString& title, bool redraw)
{
    fTitle = title;
    // The header follows the title even without redraw; only the sizing and the invalidation are
    // left out.
    ComputeHeaderLayout();
    if (redraw)
        Refresh();
}

void TKFCollapsiblePart::SetCollapseState(int32_t state, bool redraw)
{
    // Stored even without content, so that a later SetContentPart can apply it. An unchanged state
    // is not skipped, because SetContentPart passes the current one to show or hide a new child.
    fCollapseState = state;
    if (fContentPart) {
        if (state == KFCollapseStateExpanded)
            ShowExpandedParts();
        else if (state == KFCollapseStateCollapsed)
            ShowCollapsedParts();
    }
    if (redraw)
        Refresh();
}

void TKFCollapsiblePart::ToggleCollapseState(bool redraw)
{
    SetCollapseState(fCollapseState == KFCollapseStateCollapsed ? KFCollapseStateExpanded
                                                                : KFCollapseStateCollapsed,
                     redraw);
}

void TKFCollapsiblePart::ShowCollapsedParts()
{
    if (!fContentPart)
        return;
    fContentPart->SetShown(false, false);
    if (fCollapsedPart)
        fCollapsedPart->SetShown(true, false);
}

void TKFCollapsiblePart::ShowExpandedParts()
{
    if (!fContentPart)
        return;
    fContentPart->SetShown(true, false);
    if (fCollapsedPart)
        fCollapsedPart->SetShown(false, false);
}

void TKFCollapsiblePart::SetHeaderExtraWidth(int32_t width)
{
    fArrowOffset = width;
    ComputeHeaderLayout();
}

bool TKFCollapsiblePart::IsHeaderSelected() { return false; }

void TKFCollapsiblePart::SetHeaderSelected(bool) {}

bool TKFCollapsiblePart::IsEditableHeader() { return false; }

// Held without a reference: the list clears it when the section leaves or the list itself goes.
void TKFCollapsiblePart::SetOwnerList(IKFCollapsibleListPart* list) { fOwnerList = list; }

void TKFCollapsiblePart::Refresh()
{
    SizeToFit();
    if (!fOwnerList)
        Invalidate();
}

// ---- the two designated children

void TKFCollapsiblePart::SetContentPart(IKFPart* part)
{
    TKFLeafPart* next = TKFLeafPart::FromPart(part);
    if (fContentPart && fContentPart != next) {
        // RemoveChild sets fContentPart to null and may drop the last reference, so this one keeps
        // the old part alive until it is closed. Passing the same part again skips this block.
        TKRCountedPtr<TKFLeafPart> old(fContentPart);
        old->Invalidate();
        RemoveChild(old);
        old->Close();
    }
    fContentPart = next;
    if (next) {
        // Placed, and hidden if collapsed, before it joins the children, so it does not arrive
        // visible in the wrong place.
        PlaceContentPart();
        ComputeBodyBounds();
        if (fCollapseState == KFCollapseStateCollapsed)
            next->SetShown(false, false);
        AddChild(next);
        // Run again now that there is content, since only then does the state also show or hide
        // the collapsed part.
        SetCollapseState(fCollapseState, false);
    } else {
        ComputeBodyBounds();
    }
    Refresh();
}

void TKFCollapsiblePart::GetContentPart(TKRCountedPtr<IKFPart>& out)
{
    out = fContentPart ? fContentPart->AsPart() : nullptr;
}

void TKFCollapsiblePart::SetCollapsedPart(IKFPart* part)
{
    TKFLeafPart* next = TKFLeafPart::FromPart(part);
    if (fCollapsedPart && fCollapsedPart != next) {
        TKRCountedPtr<TKFLeafPart> old(fCollapsedPart);
        old->Invalidate();
        RemoveChild(old);
    }
    fCollapsedPart = next;
    if (next) {
        // Marked as due first: if the part cannot be placed yet, the flag stays set and drawing
        // tries again.
        fCollapsedPlacementPending = 1;
        PlaceCollapsedPart();
        // Only state 1 leaves the new part's visibility alone; any other state hides it.
        if (fCollapseState != KFCollapseStateCollapsed)
            next->SetShown(false, false);
        ComputeBodyBounds();
        AddChild(next);
    } else {
        ComputeBodyBounds();
    }
    Refresh();
}

void TKFCollapsiblePart::GetCollapsedPart(TKRCountedPtr<IKFPart>& out)
{
    out = fCollapsedPart ? fCollapsedPart->AsPart() : nullptr;
}

void TKFCollapsiblePart::SetHeaderPart(IKFPart* part)
{
    TKFLeafPart* next = TKFLeafPart::FromPart(part);
    if (fHeaderPart && fHeaderPart != next) {
        TKRCountedPtr<TKFLeafPart> old(fHeaderPart);
        old->Invalidate();
        RemoveChild(old);
    }
    fHeaderPart = next;
    if (next)
        AddChild(next);
    // The header grows to hold its new part, so it is laid out after the child is added and before
    // the content is placed by it. Collapsing never hides the header part.
    ComputeHeaderLayout();
    PlaceContentPart();
    Refresh();
}

void TKFCollapsiblePart::RemoveChild(TKFLeafPart* part)
{
    // The pointers hold no reference: a part that leaves may be freed next.
    if (part && part == fContentPart)
        fContentPart = nullptr;
    // Each role is tested by itself, so a part that holds two of them loses both.
    if (part && part == fCollapsedPart)
        fCollapsedPart = nullptr;
    if (part && part == fHeaderPart)
        fHeaderPart = nullptr;
    TKFNodePart::RemoveChild(part);
}

void TKFCollapsiblePart::ReadSubParts(TKRiostream& stream)
{
    // Not the node part's, which would look for an older child group after the block.
    TKFImagePart::ReadSubParts(stream);
    // The header was laid out when the part was made, before its title and offset
    // were read.
    ComputeHeaderLayout();
    fSizingAsRead = 1;
    // Both branches end in SizeToFit, the first through SetContentPart and Refresh. The flag is
    // reset on a throw too, or later sizing would still be treated as part of reading.
    try {
        if (fUseFirstChild && GetChildCount() > 0)
            SetContentPart(GetChildren()[0]->AsPart());
        else
            // Sized round its header and body now, as the next layout would size it: a
            // size read that the part only changes later has already been measured by its
            // parent, or taken by a windoid's controller, which keep the old one.
            SizeToFit();
    } catch (...) {
        fSizingAsRead = 0;
        throw;
    }
    fSizingAsRead = 0;
}

// ---- the header style

void TKFCollapsiblePart::SetHeaderStyle(int32_t style)
{
    // The colours are set even when the style is the same: choosing style 0 again turns a changed
    // title colour back to white. Only the layout below is skipped.
    const bool changed = style != fHeaderStyle;
    fHeaderStyle = style;
    switch (style) {
    case KFHeaderStyleGradient:
        fTextFill.SetColor(TKRColorRGB16(kFull, kFull, kFull));
        fHandleFill.SetColor(TKRColorRGB16(0, 0, 0));
        break;
    case KFHeaderStyleRuled:
    case KFHeaderStyleRuledBelow:
    case KFHeaderStylePlain:
        fTextFill.SetColor(TKRColorRGB16(0, 0, 0));
        fHandleFill.SetColor(TKRColorRGB16(0, 0, 0));
        break;
    default:
        break;
    }
    if (!changed)
        return;
    ComputeHeaderLayout();
    PlaceContentPart();
    // The collapsed part stands beside the header, so a new style makes its placement due again.
    fCollapsedPlacementPending = 1;
    PlaceCollapsedPart();
}

// ---- the click

void TKFCollapsiblePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                         TKRPlatformEvent* event)
{
    result = TKFFlagPair();
    if (!fContentPart || !fCollapsible)
        return;
    // Without an event only the arrow counts. The match is exact, so a click count of 3 outside
    // the arrow does nothing.
    const bool doubleClick = event && event->clickCount == 2;
    if (!doubleClick && !fArrowRect.Contains(point))
        return;
    ToggleCollapseState(true);
    if (fCollapseState == KFCollapseStateExpanded && fContentPart) {
        // An enclosing scroll part brings the opened section into view.
        TKRRect bounds;
        // Taken after the toggle, so the bounds are those of the opened section. The request
        // points to this local rectangle, which is gone once the handler returns.
        GetBoundsInRoot(bounds);
        KFRevealRequest reveal = {&bounds, 0, 0};
        KFPassMessageToNext(AsResponder(), KFPartMessageRevealRect, AsResponder(),
                            reinterpret_cast<intptr_t>(&reveal));
    }
    result = TKFFlagPair(true, true);
}

// ---- request 71546

bool TKFCollapsiblePart::AskSplitPosition(int32_t& x)
{
    // The responder writes its answer into this local point. If it comes back unchanged, nobody
    // answered and x is left as it was; otherwise it is in screen coordinates and is converted.
    TKRPoint position(KFSplitPositionUnanswered, 0);
    IKFResponder* responder = GetResponder();
    responder->PassMessage(KFPartMessageSplitPosition, responder,
                           reinterpret_cast<intptr_t>(&position));
    if (position == TKRPoint(KFSplitPositionUnanswered, 0))
        return false;
    ScreenToLocalPoint(position);
    x = position.x;
    return true;
}

// ---- the tokens, after the node part's in 'Node'

void TKFCollapsiblePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("colp"):
        fCollapsible = KRReadTokenBool(stream);
        return;
    case KFCode("FilH"):
        fFillHeader = KRReadTokenBool(stream);
        return;
    case KFCode("useC"):
        fUseFirstChild = KRReadTokenBool(stream);
        return;
    case KFCode("Hnam"):
        fTitle = KRReadTokenString(stream);
        return;
    case KFCode("ArOf"):
        if (KFIsEditorBuild()) {
            fArrowOffset = KRReadTokenLong(stream);
            return;
        }
        // Outside the editor build 'ArOf' is passed to the node part like any key not handled
        // here.
        break;
    default:
        break;
    }
    TKFNodePart::ReadToken(key, stream);
}

void TKFCollapsiblePart::WriteTokens(TKRiostream& stream)
{
    // The node part writes first, so that this part's tokens follow its own. The collapse state
    // and the header style are not written, so a part read back starts expanded with the gradient
    // header.
    TKFNodePart::WriteTokens(stream);
    if (!fTitle.IsEmpty())
        KRWriteStringToken(stream, KFCode("Hnam"), fTitle, true);
    KRWriteBoolToken(stream, KFCode("useC"), fUseFirstChild != 0);
    KRWriteBoolToken(stream, KFCode("FilH"), fFillHeader != 0);
    if (KFIsEditorBuild())
        KRWriteLongToken(stream, KFCode("ArOf"), fArrowOffset);
    // Only when it differs from a new part's: a section that must stay open stays so
    // when the record is written again, and a default part's text is as it was.
    if (!fCollapsible)
        KRWriteBoolToken(stream, KFCode("colp"), false);
}
