/*
 * Draws the tabs of a tab part and turns mouse and drag input into changes of its current tab.
 * Clicks, hovering and drags find their tab through one hit test, and the records themselves stay
 * with the tab part, which is asked anew each time. Hovering marks a record and shows its name in
 * the tab part's name text; a drag that rests on an enabled tab makes it current.
 */
#include "lists/KFTabArea.h"

#include "KREvent.h"
#include "KRFixedString.h"
#include "KRIdleTimer.h"
#include "lists/KFTabPart.h"

const char TKFTabArea::kClassName[] = "TKFTabArea";

TKFTabArea::TKFTabArea() : fTabPart(nullptr), fDragDeadline(0), fDragTab(nullptr)
{
    SetErasesBackground(false);
    SetCursorID(-1);
}

void TKFTabArea::Create(TKRCountedPtr<TKFTabArea>& out)
{
    TKRCountedPtrOut<TKFTabArea>(&out).AdoptNew(new TKFTabArea);
}

TKFTabArea::~TKFTabArea() = default;

const char* TKFTabArea::GetClassName() { return kClassName; }

// Null also when there is no tab part, so a caller holding a tab may use fTabPart unchecked.
KFTabRecord* TKFTabArea::TabAt(const TKRPoint& point) const
{
    if (!fTabPart)
        return nullptr;
    for (int32_t i = fTabPart->GetTabCount(); i-- > 0;) {
        KFTabRecord* tab = fTabPart->GetTabAt(static_cast<uint32_t>(i));
        if (tab->GetRect().Contains(point))
            return tab;
    }
    return nullptr;
}

// Without this, a new record at the same address would pass for the old one and inherit its
// deadline.
void TKFTabArea::ForgetTab(KFTabRecord* tab)
{
    if (fDragTab == tab)
        fDragTab = nullptr;
}

// ---- drawing

void TKFTabArea::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!fTabPart || !context)
        return;
    // Held back and drawn last, so that the current tab lies over its neighbours; the others go
    // from last to first, a lower index over a higher.
    KFTabRecord* current = nullptr;
    for (int32_t i = fTabPart->GetTabCount(); i-- > 0;) {
        KFTabRecord* tab = fTabPart->GetTabAt(static_cast<uint32_t>(i));
        if (tab->GetID() == fTabPart->GetCurrentTab())
            current = tab;
        else
            tab->Draw(context, update);
    }
    if (current)
        current->Draw(context, update);
}

bool TKFTabArea::HasCursorAt(const TKRPoint&, TKRPlatformEvent* event)
{
    // No event counts as no modifier held.
    return !event || (!event->modifiers.control && !event->modifiers.alt);
}

// ---- the mouse

void TKFTabArea::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                 TKRPlatformEvent* event)
{
    KFTabRecord* tab = TabAt(point);
    if (tab && tab->IsEnabled()) {
        fTabPart->SetCurrentTab(tab->GetID());
        result = TKFFlagPair(true, true);
        return;
    }
    TKFNodePart::HandleMouseDown(result, point, event);
}

void TKFTabArea::ShowName(const KFTabRecord* tab)
{
    TKFStaticTextPart* name = fTabPart ? fTabPart->GetNamePart() : nullptr;
    if (!name)
        return;
    if (tab)
        name->SetTitle(tab->GetName());
    else
        name->SetTitle(TKRString15());
}

void TKFTabArea::ClearHover()
{
    if (!fTabPart)
        return;
    for (int32_t i = 0; i < fTabPart->GetTabCount(); ++i)
        fTabPart->GetTabAt(static_cast<uint32_t>(i))->SetHovered(false);
    // With no current tab found, the name becomes empty.
    ShowName(fTabPart->FindTab(fTabPart->GetCurrentTab()));
}

void TKFTabArea::TrackHover(const TKRPoint& point)
{
    // Clearing first keeps at most one tab hovered.
    ClearHover();
    KFTabRecord* tab = TabAt(point);
    if (!tab || !tab->IsEnabled())
        return;
    tab->SetHovered(true);
    Invalidate();
    ShowName(tab);
    RedrawNow();
}

void TKFTabArea::MouseEntered(const TKRPoint& point, TKRPlatformEvent*) { TrackHover(point); }

void TKFTabArea::MouseMoved(const TKRPoint& point, TKRPlatformEvent*) { TrackHover(point); }

void TKFTabArea::MouseExited(TKRPlatformEvent*)
{
    ClearHover();
    Invalidate();
}

// ---- drags resting on a tab

void TKFTabArea::DragEntered(const TKRPoint& point, const TKRArray<uint32_t>&)
{
    fDragTab = TabAt(point);
    fDragDeadline = KRCurrentTick() + KFTabDragSwitchDelay;
}

// The wait restarts whenever the tab under the drag changes, and the switch comes only with a move
// after the deadline. With a deadline of 0xFFFFFFF0 and a tick of 0x10, the difference is 32, so
// the wait is over.
void TKFTabArea::DragMoved(const TKRPoint& point, const TKRArray<uint32_t>&)
{
    KFTabRecord* tab = TabAt(point);
    const uint32_t now = KRCurrentTick();
    if (tab != fDragTab) {
        fDragTab = tab;
        fDragDeadline = now + KFTabDragSwitchDelay;
        return;
    }
    // Compared as a difference, so that the tick count may wrap.
    if (tab && tab->IsEnabled() && static_cast<int32_t>(now - fDragDeadline) > 0)
        fTabPart->SetCurrentTab(tab->GetID());
}

void TKFTabArea::DragExited(const TKRArray<uint32_t>&) { fDragTab = nullptr; }
