// The mouse action of a click on a tool: pressing, holding for the pop-up, dragging
// the tool off, and on release the click command or the new selection.
#include "KRIdleTimer.h"
#include "core/KFApplication.h"
#include "toolbars/KFToolbarPart.h"

// The clicked tool settles the kind of action: with a click command on its current item, release
// sends that command; otherwise release changes the selection. fClicked stays null when the press
// hits no tool. fSlop reaches two units to each side: a press at (50, 20) gives 48, 18, 52, 22.
TToolSelectAction::TToolSelectAction(TKFToolbarPart* toolbar, const TKRPoint& point)
    : TKFMouseAction(0, toolbar, false, false, toolbar, toolbar, nullptr, &point, false),
      fStartTick(KRCurrentTick()), fToolbar(toolbar), fPopUpShown(0), fCommandTool(0),
      fSlop(point.x - 2, point.y - 2, point.x + 2, point.y + 2)
{
    toolbar->FindSelectedTool(fSelected);
    toolbar->HitTestTool(point, fClicked, false, nullptr);
    const TToolItem* item = fClicked ? fClicked->GetCurrentItem() : nullptr;
    fCommandTool = item && KFIsClickCommand(static_cast<int16_t>(item->clickCommand));
    // A command tool starts with nothing tracked, and DoIt sends its command only once TrackMouse
    // has set fTracked.
    if (!fCommandTool)
        fTracked = fSelected;
}

TToolSelectAction::~TToolSelectAction() = default;

// Shows the tool as the opposite of its mark, so that a marked tool also changes its look.
// ReleaseUnlessMarked puts it back to its mark.
void TToolSelectAction::PressUnlessMarked(TTopTool* tool)
{
    if (tool)
        fToolbar->SetPressedTool(tool, !tool->marked);
}

void TToolSelectAction::ReleaseUnlessMarked(TTopTool* tool)
{
    if (tool)
        fToolbar->SetPressedTool(tool, tool->marked != 0);
}

// True over whichever tool lies at the point, not just the tracked one.
bool TToolSelectAction::IsOverTool(const TKRPoint& point)
{
    if (!fTracked)
        return false;
    TKRCountedPtr<TTopTool> tool;
    fToolbar->HitTestTool(point, tool, false, nullptr);
    return tool != nullptr;
}

TKFMouseAction* TToolSelectAction::TrackMouse(int32_t phase, TKRPoint& anchor, TKRPoint&,
                                              TKRPoint& current, bool moved)
{
    TKRCountedPtr<TTopTool> tool;
    fToolbar->HitTestTool(current, tool, false, nullptr);
    if (!tool) {
        if (!fClicked)
            return this;
        // Off the tools, a drag of the clicked tool takes over as the mouse action if the toolbar
        // starts one.
        if (TKFMouseAction* drag = fToolbar->StartToolDrag(fClicked.Get(), anchor, false)) {
            if (fTracked) {
                fToolbar->SetPressedTool(fTracked.Get(), false);
                fToolbar->SetPressedTool(fSelected.Get(), false);
            } else {
                PressUnlessMarked(fSelected.Get());
            }
            return drag;
        }
        PressUnlessMarked(fSelected.Get());
        if (fTracked && fTracked.Get() != fSelected.Get())
            ReleaseUnlessMarked(fTracked.Get());
        // With nothing tracked, a release out here chooses no tool; DoIt then just shows the old
        // selection again.
        fTracked = nullptr;
        return this;
    }
    TKFMouseAction* result = this;
    if (moved && tool.Get() != fTracked.Get() && tool->IsEnabled()) {
        ReleaseUnlessMarked(fTracked.Get());
        PressUnlessMarked(tool.Get());
        fTracked = tool;
        // The pop-up delay starts anew with each tool entered.
        fStartTick = KRCurrentTick();
    }
    if ((tool->IsEnabled() || tool->HasItemList()) && KRCurrentTick() - fStartTick > kFlyoutDelay &&
        !fPopUpShown && phase != kEnd) {
        if (fToolbar->OpenToolFlyout(tool.Get(), current)) {
            fToolbar->SetPressedTool(fToolbar->GetPressedTool(), false);
            result = nullptr;
        }
        // Set even if no flyout opened, so a press tries only once.
        fPopUpShown = 1;
    }
    // A click on the tool already selected steps through its items.
    if (phase == kEnd && tool.Get() == fSelected.Get() && !fPopUpShown && tool->HasItemList())
        tool->SelectNextItem();
    return result;
}

void TToolSelectAction::DoIt()
{
    if (fCommandTool && fTracked) {
        IKFResponder* recipient = fToolbar->GetToolRecipient();
        TKFResponder* target =
            recipient ? TKFResponder::FromInterface(recipient) : KFGetFirstResponderPtr();
        if (const TToolItem* item = fTracked->GetCurrentItem())
            KFDispatchCommand(target, item->clickCommand);
        if (TKFApplication* app = KFGetApplication())
            app->SetMenusDirty();
        fToolbar->SetPressedTool(fTracked.Get(), fTracked->marked != 0);
    } else if (fTracked) {
        // If the command is refused, the tracked tool goes back to its mark and the old selection
        // is shown pressed again.
        if (fToolbar->TrySelectCommand(fTracked->GetCommand())) {
            fToolbar->SetPressedTool(fTracked.Get(), false);
            fToolbar->SetPressedTool(fSelected.Get(), false);
        } else {
            ReleaseUnlessMarked(fTracked.Get());
            PressUnlessMarked(fSelected.Get());
        }
    } else {
        PressUnlessMarked(fSelected.Get());
    }
}
