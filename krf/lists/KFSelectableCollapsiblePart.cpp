/*
 * Adds a selected state to the header of a collapsible section and ties it to the list that owns
 * the section. A mouse-down beside the arrow clears the list's other headers unless Shift is held,
 * flips this one, and then either starts a drag or goes on to the base class. Drawing reads the
 * same flag and swaps the header's two fills for the length of one draw. The owner list must be
 * set before a click can clear other headers or start a drag.
 */
#include "lists/KFSelectableCollapsiblePart.h"

#include "KREvent.h"
#include "lists/KFEditableCollapsibleListPart.h"
#include "parts/KFDragDrop.h"

namespace {

constexpr uint16_t kFull = 0xFFFF;

// The fills that are set for the drawing of a selected header and put back after it.
class TSavedFills {
public:
    // Binds to the live fills and copies them at once, so it has to be built before either fill is
    // changed.
    TSavedFills(KFFillAttributes& handle, KFFillAttributes& text)
        : fHandle(handle), fText(text), fHandleWas(handle), fTextWas(text)
    {
    }
    // Runs when DrawContent leaves its scope, after the header is drawn, and also when drawing
    // throws.
    ~TSavedFills()
    {
        fHandle = fHandleWas;
        fText = fTextWas;
    }
    TSavedFills(const TSavedFills&) = delete;
    TSavedFills& operator=(const TSavedFills&) = delete;

private:
    KFFillAttributes& fHandle;
    KFFillAttributes& fText;
    KFFillAttributes fHandleWas;
    KFFillAttributes fTextWas;
};

} // namespace

const char TKFSelectableCollapsiblePart::kClassName[] = "TKFSelectableCollapsiblePart";

TKFSelectableCollapsiblePart::TKFSelectableCollapsiblePart()
    : fSelectable(1), fSelected(0), fOwnerList(nullptr)
{
    SetAcceptsFirstResponder(true);
}

void TKFSelectableCollapsiblePart::Create(TKRCountedPtr<TKFSelectableCollapsiblePart>& out)
{
    TKRCountedPtrOut<TKFSelectableCollapsiblePart>(&out).AdoptNew(new TKFSelectableCollapsiblePart);
}

TKFSelectableCollapsiblePart::~TKFSelectableCollapsiblePart() = default;

const char* TKFSelectableCollapsiblePart::GetClassName() { return kClassName; }

void TKFSelectableCollapsiblePart::SetOwnerList(IKFCollapsibleListPart* list)
{
    fOwnerList = list;
    TKFCollapsiblePart::SetOwnerList(list);
}

// The flag changes before the message goes out, so a listener that asks IsHeaderSelected gets the
// new state.
void TKFSelectableCollapsiblePart::SetHeaderSelected(bool selected)
{
    if (selected == (fSelected != 0))
        return;
    fSelected = selected;
    SendPartMessage(KFPartMessageHeaderSelectionChanged, 0);
}

void TKFSelectableCollapsiblePart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    KFFillAttributes& handle = *GetHandleFill();
    KFFillAttributes& text = *GetTextFill();
    TSavedFills saved(handle, text);
    if (fSelected) {
        handle.role = 0;
        text.role = 0;
        switch (GetHeaderStyle()) {
        case KFHeaderStyleGradient:
            // The unselected defaults the other way round.
            text.SetColor(TKRColorRGB16(0, 0, 0));
            handle.SetColor(TKRColorRGB16(kFull, kFull, kFull));
            break;
        case KFHeaderStyleRuled:
        case KFHeaderStyleRuledBelow:
        case KFHeaderStylePlain:
            text.SetColor(TKRColorRGB16(kFull, 0, 0));
            handle.SetColor(TKRColorRGB16(kFull, 0, 0));
            break;
        // Other styles keep their own colours; just the two roles are cleared for the draw.
        default:
            break;
        }
    }
    DrawHeader(context, update);
}

void TKFSelectableCollapsiblePart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                   TKRPlatformEvent* event)
{
    if (fSelectable && !GetArrowRect().Contains(point)) {
        // Read before the list is cleared, because clearing may also deselect this header. A plain
        // click on the selected header then ends with nothing selected; read afterwards, the flag
        // would be false and the click would select it again.
        const bool wasSelected = IsHeaderSelected();
        TKFCollapsibleListPart* list =
            fOwnerList ? TKFCollapsibleListPart::FromInterface(fOwnerList) : nullptr;
        // Holds the list through the deselection and its messages.
        TKRCountedPtr<TKFLeafPart> keepList(list);
        // Only the editable list hands out drop candidates; a plain one is deselected
        // the same way and starts no drag.
        auto* editable = dynamic_cast<TKFEditableCollapsibleListPart*>(list);
        if (list && !(event && event->modifiers.shift)) {
            if (editable)
                editable->DeselectAll();
            else
                KFDeselectCollapsibleSections(list);
        }
        SetHeaderSelected(!wasSelected);
        Invalidate();
        if (editable && StartHeaderDrag(point, event)) {
            result = TKFFlagPair(true, true);
            return;
        }
    }
    TKFCollapsiblePart::HandleMouseDown(result, point, event);
}

// Called once the caller has found an editable list, so the owner list is set here. False means
// that no candidate was made, and the click then gets the ordinary header handling.
bool TKFSelectableCollapsiblePart::StartHeaderDrag(const TKRPoint& point, TKRPlatformEvent* event)
{
    auto* editable = dynamic_cast<TKFEditableCollapsibleListPart*>(
        TKFCollapsibleListPart::FromInterface(fOwnerList));
    TKFDropCandidate* made = editable ? editable->CreateDropCandidate() : nullptr;
    if (!made)
        return false;
    TKRCountedPtr<TKFDropCandidate> candidate;
    TKRCountedPtrOut<TKFDropCandidate>(&candidate).AdoptNew(made);
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    TKRRect drag;
    GetLocalBounds(drag);
    LocalToScreenRect(drag);
    TKRPlatformEvent start;
    start.where = point;
    start.globalWhere = screen;
    // Without an event the drag starts as a single click with default modifiers.
    start.clickCount = event ? event->clickCount : 1;
    if (event)
        start.modifiers = event->modifiers;
    PostAction(new TKFDragAndDropAction(candidate, &start, drag, drag, false));
    return true;
}
