// The window's resizing by a handle and its arrow-key nudges and grows.
#include "KREvent.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"

// A null part posts nothing. Otherwise the tracker gets the whole selection along with the pressed
// part and handle.
void TQMWindowPartEditorInterface::StartResizeTracking(TKFLeafPart* part, int32_t handle,
                                                       const TKRPoint& point)
{
    if (!part)
        return;
    PostAction(new QMResizeTracker(this, *fSelection, part, handle, point));
}

// A key step joins the current undo action only when that is a key step with the same command and
// its Joins accepts the time and selection, so one undo covers the run.
void TQMWindowPartEditorInterface::NudgeSelection(const TKRPoint& delta, bool grow,
                                                  TKRPlatformEvent* event)
{
    const int32_t command = grow ? QMGrowPartsCommand : QMNudgePartsCommand;
    const uint32_t stamp = event ? event->time : 0;
    auto* last = dynamic_cast<QMKeyStepAction*>(GetUndoAction());
    if (last && last->GetCommand() == command && last->Joins(stamp, *fSelection)) {
        last->Join(delta, stamp);
        // Joining bypasses PostAction, so the redo steps, the drawer and the redraw are dealt with
        // here.
        ClearRedo();
        if (TQMPartEditorWindow* drawer = QMShownPropertyDrawer())
            drawer->ShowPart(fSelection->Last() ? fSelection->Last() : fEditedRoot.Get(), this);
        Invalidate();
        return;
    }
    if (grow)
        PostAction(new QMGrowPartsAction(this, *fSelection, delta, stamp));
    else
        PostAction(new QMNudgePartsAction(this, *fSelection, delta, stamp));
}
