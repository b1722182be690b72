// The visual editor's bounds actions and its resize tracker.
#include "editors/visual/QMPartBoundsActions.h"

#include <memory>

#include "KRResourceFile.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "windows/KFBaseWindow.h"

namespace {

// The part redraws whole while its bounds change, as a part under the mouse would.
class TInvalidateWhole {
public:
    // The flag is read before the body turns it on, so fWas holds what the part had before the
    // guard. The part is used without a null check and must outlive the guard.
    explicit TInvalidateWhole(TKFLeafPart* part)
        : fPart(part), fWas(part->GetPartInfo().invalidatesWhole != 0)
    {
        fPart->SetInvalidatesWhole(true);
    }
    // The earlier value goes back rather than a plain false, so a part that already redrew whole
    // keeps doing so and guards on one part may nest.
    ~TInvalidateWhole() { fPart->SetInvalidatesWhole(fWas); }
    TInvalidateWhole(const TInvalidateWhole&) = delete;
    TInvalidateWhole& operator=(const TInvalidateWhole&) = delete;

private:
    TKFLeafPart* fPart;
    bool fWas;
};

// Ties the suspension to a scope, so the constraints come back on each way out of it. It holds a
// reference to the entries, which carry the saved constraints, so they must outlive it and stay in
// place.
class TSuspendedStickyEdges {
public:
    explicit TSuspendedStickyEdges(QMPartSelection& entries) : fEntries(entries)
    {
        QMSuspendStickyEdges(fEntries);
    }
    ~TSuspendedStickyEdges() { QMRestoreStickyEdges(fEntries); }
    TSuspendedStickyEdges(const TSuspendedStickyEdges&) = delete;
    TSuspendedStickyEdges& operator=(const TSuspendedStickyEdges&) = delete;

private:
    QMPartSelection& fEntries;
};

// A window root follows its own or its content's new bounds: its frame is set again, so
// that its window information is the one written back.
void FollowWindowFrame(TKFLeafPart* part, TQMWindowPartEditorInterface* editor)
{
    // Changes nothing for a part that is neither the window root nor its direct content: a button
    // deep in a window leaves the frame alone.
    TKFBaseWindow* window = QMHoldingWindow(part, editor);
    if (!window || (part != window && part != window->GetContentPartRaw()))
        return;
    TKRRect frame;
    window->GetBoundsInParent(frame);
    // The rectangle just read is set again unchanged; the call matters for what it brings about in
    // the window, not for a new place.
    window->SetBounds(frame, true, false);
}

void SetRootBounds(TKFLeafPart* part, const TKRRect& bounds, bool notify)
{
    // Has to stay a named local: the guard must still be alive while the bounds are set on the
    // next line.
    TInvalidateWhole whole(part);
    part->SetBoundsInRoot(bounds, true, notify);
}

} // namespace

void QMVisualEditName(int32_t command, TKRString& name)
{
    // String lists count from one, hence the + 1: command 23002 asks for entry 3. A failed lookup
    // empties the name, so no earlier text is left in it.
    if (KRGetIndexedStringCurrent(name, QMVisualEditNamesID,
                                  command - QMFirstVisualEditCommand + 1) != KRNoErr)
        name.SetLength(0);
}

void QMCopyEntries(const QMPartSelection& from, QMPartSelection& to)
{
    // The target is emptied first, so both arguments must not be the same selection. Leaving the
    // saved constraints behind keeps a single owner for them, and only that owner restores them.
    // The ancestor flags are taken over, not worked out again.
    to.Clear();
    for (uint32_t i = 0; i < from.GetCount(); ++i) {
        QMSelectionEntry entry(from[i].part.Get());
        entry.ancestorSelected = from[i].ancestorSelected;
        to.Add(entry);
    }
}

void QMSuspendStickyEdges(QMPartSelection& entries)
{
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        QMSelectionEntry& entry = entries[i];
        // An entry that already holds saved constraints is left out, so a second call can't
        // replace them with the empty ones set by the first.
        if (!entry.part || entry.savedStickyEdges)
            continue;
        const TKFConstraints& constraints = entry.part->GetPartInfo().constraints;
        if (!constraints.HasConstraints())
            continue;
        // Saved before the part gets empty constraints, because afterwards the old ones could no
        // longer be read from it.
        entry.savedStickyEdges.reset(new TKFConstraints(constraints));
        entry.part->SetConstraints(TKFConstraints());
    }
}

void QMRestoreStickyEdges(QMPartSelection& entries)
{
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        QMSelectionEntry& entry = entries[i];
        if (!entry.savedStickyEdges)
            continue;
        // An entry whose part is gone just drops its saved constraints. The reset after this also
        // makes a second restore do nothing.
        if (entry.part)
            entry.part->SetConstraints(*entry.savedStickyEdges);
        entry.savedStickyEdges.reset();
    }
}

TKFBaseWindow* QMHoldingWindow(TKFLeafPart* part, TQMWindowPartEditorInterface* editor)
{
    // Climbs from the part itself, so the nearest window wins. The editor is tested before the
    // cast; otherwise a part outside any edited window could be given the editor's own. A null
    // part gives null.
    for (TKFLeafPart* p = part; p; p = p->GetParentLeafPtr()) {
        if (p == editor)
            return nullptr;
        if (TKFBaseWindow* window = dynamic_cast<TKFBaseWindow*>(p))
            return window;
    }
    return nullptr;
}

// ---- bounds actions

QMBoundsAction::QMBoundsAction(int32_t command, TQMWindowPartEditorInterface* window,
                               const QMPartSelection& entries,
                               const std::vector<TKRRect>& newBounds,
                               const std::vector<TKRRect>& oldBounds)
    : TKFAction(command, window, true, true, window), fWindow(window), fNewBounds(newBounds),
      fOldBounds(oldBounds)
{
    QMCopyEntries(entries, fEntries);
}

QMBoundsAction::~QMBoundsAction() = default;

void QMBoundsAction::DoIt() { ApplyNewBounds(); }
void QMBoundsAction::Undo() { ApplyOldBounds(); }
void QMBoundsAction::Redo() { DoIt(); }

void QMBoundsAction::ApplyNewBounds()
{
    // Decided once before the loop, since the loop fills fOldBounds itself; testing for empty on
    // each pass would record the first entry only.
    const bool record = fOldBounds.empty();
    for (uint32_t i = 0; i < fEntries.GetCount() && i < fNewBounds.size(); ++i) {
        TKFLeafPart* part = fEntries[i].part.Get();
        if (record) {
            TKRRect now;
            part->GetBoundsInRoot(now);
            fOldBounds.push_back(now);
        }
        // An entry skipped here has still had its old bounds recorded above, so index i means the
        // same entry in both lists.
        if (!fEntries[i].ancestorSelected)
            SetRootBounds(part, fNewBounds[i], true);
        FollowWindowFrame(part, fWindow);
    }
}

void QMBoundsAction::ApplyOldBounds()
{
    // Ancestor flags are not looked at here, so each entry needs its own rectangle at its own
    // index. The loop stops at the shorter of the two lists.
    for (uint32_t i = 0; i < fEntries.GetCount() && i < fOldBounds.size(); ++i) {
        TKFLeafPart* part = fEntries[i].part.Get();
        SetRootBounds(part, fOldBounds[i], true);
        FollowWindowFrame(part, fWindow);
    }
}

QMResizePartsAction::QMResizePartsAction(TQMWindowPartEditorInterface* window,
                                         const QMPartSelection& entries,
                                         const std::vector<TKRRect>& newBounds,
                                         const std::vector<TKRRect>& oldBounds)
    : QMBoundsAction(QMResizePartsCommand, window, entries, newBounds, oldBounds)
{
}

// The base class's Redo calls DoIt, which does nothing here, so this class needs a Redo of its own
// to set the bounds again.
void QMResizePartsAction::DoIt() {}

void QMResizePartsAction::Undo()
{
    // The guard ends with the function, so the constraints return only after the last rectangle is
    // set.
    TSuspendedStickyEdges suspended(fEntries);
    ApplyOldBounds();
}

void QMResizePartsAction::Redo()
{
    TSuspendedStickyEdges suspended(fEntries);
    ApplyNewBounds();
}

// ---- nudges and grows

QMKeyStepAction::QMKeyStepAction(int32_t command, TQMWindowPartEditorInterface* window,
                                 const QMPartSelection& entries, const TKRPoint& delta,
                                 uint32_t stamp)
    : TKFAction(command, window, true, true, window), fWindow(window), fDelta(delta), fStamp(stamp)
{
    QMCopyEntries(entries, fEntries);
}

QMKeyStepAction::~QMKeyStepAction() = default;

// With the last key at 1000, a key at 1239 joins and one at 1240 doesn't; one at 999 wraps round
// to 4294967295 and is refused.
bool QMKeyStepAction::Joins(uint32_t stamp, const QMPartSelection& selection) const
{
    // Unsigned: a key from before the action's last one never joins.
    if (stamp - fStamp >= QMKeyStepJoinTicks)
        return false;
    // Undo takes the whole delta back from the action's parts, so only they may move.
    if (selection.GetCount() != fEntries.GetCount())
        return false;
    // With equal counts and no part listed twice, finding each selected part among the entries
    // proves the sets equal, whatever their order.
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        if (!fEntries.Contains(selection[i].part.Get()))
            return false;
    return true;
}

void QMKeyStepAction::Join(const TKRPoint& delta, uint32_t stamp)
{
    // The total grows while only the new step is applied below. Three joined steps of (1, 0) after
    // a first one leave (4, 0), which a single Undo takes back. The newer stamp makes the join
    // time run from the latest key.
    fDelta.x += delta.x;
    fDelta.y += delta.y;
    fStamp = stamp;
    Apply(delta, 1);
}

void QMKeyStepAction::Apply(const TKRPoint& delta, int32_t sign)
{
    const bool grow = GetCommand() == QMGrowPartsCommand;
    {
        // Only a grow suspends the constraints, so the guard is optional. The enclosing block ends
        // it before SetSelection, which thus gets entries that hold no saved constraints.
        std::unique_ptr<TSuspendedStickyEdges> suspended;
        if (grow)
            suspended.reset(new TSuspendedStickyEdges(fEntries));
        for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
            if (fEntries[i].ancestorSelected)
                continue;
            TKFLeafPart* part = fEntries[i].part.Get();
            TKRPoint value;
            if (grow) {
                // The step is added to the present size, not to a recorded one: 40 x 20 with a
                // delta of (2, 0) and sign -1 becomes 38 x 20.
                part->GetSize(value);
                TInvalidateWhole whole(part);
                part->SetSize(TKRPoint(value.x + sign * delta.x, value.y + sign * delta.y), true,
                              true);
            } else {
                part->GetPosition(value);
                part->SetPosition(TKRPoint(value.x + sign * delta.x, value.y + sign * delta.y),
                                  true, true);
            }
            FollowWindowFrame(part, fWindow);
        }
    }
    fWindow->SetSelection(fEntries);
}

// ---- the resize tracker

QMResizeTracker::QMResizeTracker(TQMWindowPartEditorInterface* window,
                                 const QMPartSelection& selection, TKFLeafPart* clicked,
                                 int32_t handle, const TKRPoint& pressPoint)
    : TKFMouseAction(QMResizePartsCommand, window, false, false, window, window, nullptr,
                     &pressPoint, false),
      fWindow(window), fClicked(clicked), fHandle(handle)
{
    clicked->GetBoundsInRoot(fAnchor);
    fPreviousAnchor = fAnchor;
    QMCopyEntries(selection, fEntries);
    // One rectangle per entry, flagged ones included, so that entry, old and new lists share their
    // indices. Each entry must have a part.
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
        TKRRect bounds;
        fEntries[i].part->GetBoundsInRoot(bounds);
        fOldBounds.push_back(bounds);
    }
    fNewBounds = fOldBounds;
    // Lasts for the tracker's whole life; the destructor gives the constraints back, whether or
    // not a release was seen.
    QMSuspendStickyEdges(fEntries);
}

QMResizeTracker::~QMResizeTracker()
{
    QMRestoreStickyEdges(fEntries);
    fClicked = nullptr;
}

void QMResizeTracker::InvalidateFrames()
{
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i)
        fWindow->InvalidateSelectionFrame(fEntries[i]);
}

void QMResizeTracker::Step(const TKRPoint& windowPoint)
{
    TKRPoint current = windowPoint;
    // The mouse goes from window to screen, then through the clicked part to its tree's root,
    // because fAnchor is in those coordinates and the edited tree's root need not be the editor
    // window.
    fWindow->LocalToScreenPoint(current);
    fClicked->ScreenToLocalPoint(current);
    fClicked->LocalToRootPoint(current);
    switch (fHandle) {
    case QMHandleTopLeft:
        fAnchor.left = current.x;
        fAnchor.top = current.y;
        break;
    case QMHandleTopRight:
        fAnchor.right = current.x;
        fAnchor.top = current.y;
        break;
    case QMHandleBottomLeft:
        fAnchor.left = current.x;
        fAnchor.bottom = current.y;
        break;
    // Any other handle value is taken as the bottom right corner.
    default:
        fAnchor.right = current.x;
        fAnchor.bottom = current.y;
        break;
    }
    // Change in size since the last accepted step: an anchor from 10 to 50 dragged to 58 on the
    // right goes from 40 to 48 wide, so dw is 8.
    const int32_t dw =
        (fAnchor.right - fAnchor.left) - (fPreviousAnchor.right - fPreviousAnchor.left);
    const int32_t dh =
        (fAnchor.bottom - fAnchor.top) - (fPreviousAnchor.bottom - fPreviousAnchor.top);
    TKFBaseWindow* holder =
        fEntries.GetCount() > 0 ? QMHoldingWindow(fEntries.First(), fWindow) : nullptr;
    TKRPoint holderSize(0, 0);
    if (holder)
        holder->GetSize(holderSize);
    // Both sides are tested together: a 20 x 20 window with dw -15 would be 5 wide, so the whole
    // step is refused, its height change too. Taking the anchor back makes the next step count
    // from the last accepted one.
    if (holder &&
        (holderSize.x + dw < QMSmallestWindowSide || holderSize.y + dh < QMSmallestWindowSide)) {
        fAnchor = fPreviousAnchor;
    } else {
        // Growth at the left or top moves that edge outward: dragging the left edge from 10 to 4
        // gives dw 6, and 6 is taken from each left. Flagged entries' rectangles change too,
        // although the loop below doesn't apply them.
        for (TKRRect& r : fNewBounds) {
            if (fHandle == QMHandleTopLeft || fHandle == QMHandleBottomLeft)
                r.left -= dw;
            else
                r.right += dw;
            if (fHandle == QMHandleTopLeft || fHandle == QMHandleTopRight)
                r.top -= dh;
            else
                r.bottom += dh;
        }
        // Called before and after the parts change, so both the old and the new frames are
        // redrawn.
        InvalidateFrames();
        for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
            // A part inside a selected container goes with it, as the recorded action
            // leaves it when it is redone.
            if (fEntries[i].ancestorSelected)
                continue;
            fEntries[i].part->SetBoundsInRoot(fNewBounds[i], true, false);
            FollowWindowFrame(fEntries[i].part.Get(), fWindow);
        }
    }
    InvalidateFrames();
    fPreviousAnchor = fAnchor;
    fWindow->Invalidate();
    fWindow->RefreshPropertyDrawer();
}

TKFMouseAction* QMResizeTracker::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                            TKRPoint& current, bool moved)
{
    if (phase == kEnd) {
        // The action copies the entries without their saved constraints, so restoring them stays
        // with the tracker.
        fWindow->PostAction(new QMResizePartsAction(fWindow, fEntries, fNewBounds, fOldBounds));
        return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
    }
    if (phase == kContinue && moved)
        Step(current);
    return this;
}
