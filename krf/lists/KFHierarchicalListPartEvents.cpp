// The mouse and the keys: clicks on the expander, the texts and the rest of a row, the
// double-click message, the start of a drag, and the keys the list does not take.
#include "lists/KFHierarchicalListPart.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "core/KFEditorBuild.h"
#include "lists/KFHierarchicalListDragDrop.h"
#include "parts/KFPartDragger.h"

namespace {

// Turns a press into opening or closing an item, selecting it, or starting a drag. HandleMouseDown
// finds the item, and the triangle and the texts act on the press; elsewhere in a row it is taken
// without effect. A click on the triangle is tracked until the button is up, while a text click
// selects, informs the owner and then either sends the double-click message or waits for a drag.
// SetBranchExpanded extends a Control-click on the triangle to those descendants that have
// children. The editor's form handles its own press but shares SendItemMessage.
void SetBranchExpanded(THierarchicalListItem* item, bool expanded)
{
    for (uint32_t i = 0; i < item->CountChildren(); ++i) {
        THierarchicalListItem* child = item->GetChild(i);
        if (child->HasChildren())
            child->expanded = expanded;
        SetBranchExpanded(child, expanded);
    }
}

} // namespace

void TKFHierarchicalListPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                              TKRPlatformEvent* event)
{
    if (KFIsEditorBuild()) {
        HandleMouseDownEditor(result, point, event);
        return;
    }
    result = TKFFlagPair(false, false);
    int32_t row = 0;
    int32_t area = KFHierarchicalAreaRow;
    int32_t detail = 0;
    THierarchicalListItem* item = FindItemAt(point, row, area, detail);
    if (!item)
        return;
    result = TKFFlagPair(true, true);
    // The owner hears of the click and may let the part go meanwhile.
    TKRCountedPtr<TKFHierarchicalListPart> keep(this);
    if (area == KFHierarchicalAreaExpander)
        HandleExpanderClick(item, point, row, event);
    else if (area == KFHierarchicalAreaText)
        HandleTextClick(item, point, row, event);
}

void TKFHierarchicalListPart::HandleExpanderClick(THierarchicalListItem* item,
                                                  const TKRPoint& point, int32_t row,
                                                  TKRPlatformEvent* event)
{
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    if (context) {
        TKRSaveOriginAndClip saved(context);
        BindGraphicContext(context);
        // Tracking stands first in the condition because it does the toggling; with Control the
        // branch then follows the item's new state.
        if (TrackExpanderClick(item, point, row, context) && event && event->modifiers.control)
            SetBranchExpanded(item, item->expanded != 0);
    } else {
        // Without a context nothing can be tracked, so the press alone toggles the item, and
        // Control does not reach the branch.
        item->expanded = !item->expanded;
    }
    // The tracked images and the rows below are drawn again.
    InvalidateRect(GetRowRect(row));
    UpdateSize();
    Invalidate();
}

bool TKFHierarchicalListPart::TrackExpanderClick(THierarchicalListItem* item, const TKRPoint& point,
                                                 int32_t row, IKRGraphicContext* context)
{
    const bool wasExpanded = item->expanded != 0;
    TKRUIImageDisplay& normal =
        fImages[wasExpanded ? KFHierarchicalExpanded : KFHierarchicalCollapsed];
    TKRUIImageDisplay& pressed =
        fImages[wasExpanded ? KFHierarchicalExpandedPressed : KFHierarchicalCollapsedPressed];
    // The normal image fixes the hit area for the whole press, so drawing the pressed one cannot
    // move it.
    const TKRRect hit = THierarchicalListItem::ExpanderRect(&normal, row);
    auto draw = [&](TKRUIImageDisplay& image) {
        if (context)
            image.Draw(context, THierarchicalListItem::ExpanderRect(&image, row), nullptr);
    };
    bool inside = hit.Contains(point);
    if (inside)
        draw(pressed);
    while (KRIsStillDown()) {
        TKRPoint mouse = KRInputMousePosition();
        ScreenToLocalPoint(mouse);
        const bool now = hit.Contains(mouse);
        // Draws when the pointer crosses the border, not at every turn of the loop.
        if (now == inside)
            continue;
        inside = now;
        draw(inside ? pressed : normal);
    }
    // Released outside, the click is given up and the state stays; if the pressed image was shown,
    // the loop has already put the normal one back.
    if (!inside)
        return false;
    // The new state's pressed look until the row is drawn again.
    draw(fImages[wasExpanded ? KFHierarchicalCollapsedPressed : KFHierarchicalExpandedPressed]);
    item->expanded = !wasExpanded;
    return true;
}

void TKFHierarchicalListPart::HandleTextClick(THierarchicalListItem* item, const TKRPoint& point,
                                              int32_t row, TKRPlatformEvent* event)
{
    const bool shift = event && event->modifiers.shift;
    const bool control = event && event->modifiers.control;
    // The item may be gone once the owner has heard of the click.
    const uint32_t identifier = item->identifier;
    // A plain press on a selected item gives false and leaves the selection alone, so several
    // selected items can be dragged together.
    const bool changed = ClickSelect(item, shift, control);
    if (changed)
        InvalidateRect(GetRowRect(row));
    AddUpdateRect(KFUpdateNowRect);
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    if (changed)
        BroadcastValueChanged();
    // With Shift or Control held, the second click is one more change of the selection and sends
    // no message.
    if (event && event->clickCount == 2 && !shift && !control) {
        SendItemMessage(identifier);
        return;
    }
    TKRPoint where = screen;
    if (!KRWaitForMouseChange(&where, nullptr, 0, nullptr))
        return;
    StartDrag(point, screen, row, event);
}

void TKFHierarchicalListPart::StartDrag(const TKRPoint& point, const TKRPoint& screenPoint,
                                        int32_t row, TKRPlatformEvent* event)
{
    TKRCountedPtr<THierarchicalListDropCandidate> candidate;
    // The candidate has to be made while fSelection still lists the dragged items; DeselectAll
    // empties it.
    THierarchicalListDropCandidate::Create(fSelection, this, fDragFlavor, candidate);
    DeselectAll();
    // The rectangle is that of the pressed row, even when several items are dragged.
    TKRRect rowRect = GetRowRect(row);
    LocalToScreenRect(rowRect);
    // The drag follows the screen from the press.
    TKRPlatformEvent press;
    press.where = point;
    press.globalWhere = screenPoint;
    press.clickCount = event ? event->clickCount : 1;
    if (event)
        press.modifiers = event->modifiers;
    PostAction(new TKFDragAndDropAction(candidate, &press, rowRect, rowRect, true));
    candidate = nullptr;
}

void TKFHierarchicalListPart::SendItemMessage(uint32_t identifier)
{
    // A local, so the pointer handed on holds only until SendPartMessage returns; a receiver that
    // needs the contents longer has to copy them.
    KFHierarchicalListItemMessage message;
    message.list = this;
    message.identifier = identifier;
    SendPartMessage(KFPartMessageHierarchicalItem, reinterpret_cast<intptr_t>(&message));
}

bool TKFHierarchicalListPart::HandleCommandKey(TKRPlatformEvent* event)
{
    // Without an event the call fails with the source line of the form in use; with one the answer
    // is false whatever the key.
    if (!event)
        KRThrow(KRErrBadParameter, KFHierarchicalListPartSourcePath,
                KFIsEditorBuild() ? KFHierarchicalListEditorLineNoEvent
                                  : KFHierarchicalListLineNoEvent);
    // The list moves nothing by key, and the key goes no further.
    return false;
}
