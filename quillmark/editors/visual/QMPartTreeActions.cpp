// The visual editor's add, duplicate and delete actions.
#include "editors/visual/QMPartTreeActions.h"

#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "editors/visual/QMPartReader.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"

// Carries out the add, duplicate, delete and text style edits as actions that can be undone and
// redone. The actions hold counted pointers to their parts, so a part taken out of the tree lives
// on until it is put back. Each run and each undo ends by giving the window a new selection.
// Duplicating makes its clones in the constructor, by writing each source to a stream and reading
// it back, and from then on works as an add.
void QMClonePart(TKFLeafPart* part, TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    if (!part)
        return;
    // The reader factory is global. Its old value has to be captured before the next line replaces
    // it.
    QMRestorePartReaderFactory restore(g_KFPartReaderFactory);
    g_KFPartReaderFactory = &QMCreatePartReader;
    TKRstrstream stream(KRTranscoderMacRoman);
    KFWritePartToStream(stream, part);
    // Writing leaves the stream at its end, so it goes back to the start before the read.
    stream.Seek(0, 0);
    KFReadPartFromStream(stream, out);
}

// ---- adding

QMAddPartsAction::QMAddPartsAction(TQMWindowPartEditorInterface* window, TKFNodePart* target,
                                   const TKRCountedPtrArray<TKFLeafPart>& parts,
                                   const std::vector<TKRRect>& bounds)
    : QMAddPartsAction(QMAddPartsCommand, window, target, bounds)
{
    fParts = parts;
}

QMAddPartsAction::QMAddPartsAction(int32_t command, TQMWindowPartEditorInterface* window,
                                   TKFNodePart* target, const std::vector<TKRRect>& bounds)
    : TKFAction(command, window, true, true, window), fWindow(window), fTarget(target),
      fBounds(bounds)
{
}

QMAddPartsAction::~QMAddPartsAction() = default;

void QMAddPartsAction::DoIt()
{
    QMPartSelection added;
    if (fTarget) {
        for (uint32_t i = 0; i < fParts.GetCount(); ++i) {
            TKFLeafPart* part = fParts[i];
            if (!part)
                continue;
            added.Add(QMSelectionEntry(part));
            fTarget->AddChild(part);
            // Bounds go by the index in fParts, null parts counted. Parts beyond the end of
            // fBounds keep the bounds they have.
            if (i < fBounds.size())
                part->SetBounds(fBounds[i], true, false);
            part->Invalidate();
        }
    }
    added.UpdateAncestorFlags();
    fWindow->SetSelection(added);
}

void QMAddPartsAction::Undo()
{
    for (uint32_t i = 0; i < fParts.GetCount(); ++i) {
        TKFLeafPart* part = fParts[i];
        // Only a part that is still the target's child is removed; one that now has another parent
        // stays there.
        if (!part || !fTarget || part->GetParentLeafPtr() != fTarget.Get())
            continue;
        part->Invalidate();
        fTarget->RemoveChild(part);
    }
    fWindow->SetSelection(QMPartSelection());
}

QMDuplicatePartsAction::QMDuplicatePartsAction(TQMWindowPartEditorInterface* window,
                                               TKFNodePart* target, const QMPartSelection& sources,
                                               const std::vector<TKRRect>& bounds)
    : QMAddPartsAction(QMDuplicatePartsCommand, window, target, bounds)
{
    for (uint32_t i = 0; i < sources.GetCount(); ++i) {
        // A source below a selected container is already inside that container's clone, so cloning
        // it too would give it twice.
        if (sources[i].ancestorSelected)
            continue;
        TKRCountedPtr<TKFLeafPart> clone;
        QMClonePart(sources[i].part.Get(), clone);
        if (clone)
            fParts.Append(clone.Get());
    }
}

// ---- deleting

QMDeletePartsAction::QMDeletePartsAction(TQMWindowPartEditorInterface* window,
                                         const QMPartSelection& entries)
    : TKFAction(QMDeletePartsCommand, window, true, true, window), fWindow(window)
{
    QMCopyEntries(entries, fEntries);
}

QMDeletePartsAction::~QMDeletePartsAction() = default;

void QMDeletePartsAction::DoIt()
{
    // Places are recorded on the first run only. A later DoIt goes through Redo, as recording
    // again would append every place a second time.
    if (fRecorded) {
        Redo();
        return;
    }
    fRecorded = true;
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
        if (fEntries[i].ancestorSelected)
            continue;
        TKFLeafPart* part = fEntries[i].part.Get();
        auto* parent = dynamic_cast<TKFNodePart*>(part ? part->GetParentLeafPtr() : nullptr);
        if (!parent)
            continue;
        Place place;
        place.part = part;
        place.parent = parent;
        int32_t at = -1;
        TKRCountedPtrArray<TKFLeafPart>& children = parent->GetChildren();
        for (uint32_t k = 0; k < children.GetCount() && at < 0; ++k)
            if (children[k] == part)
                at = int32_t(k);
        // The anchor is looked up after the earlier parts have left, so it is never one of those
        // already removed from this parent.
        place.anchor =
            at > 0 ? parent->GetChildren()[uint32_t(at - 1)] : static_cast<TKFLeafPart*>(parent);
        part->Invalidate();
        parent->RemoveChild(part);
        fPlaces.push_back(place);
    }
    fWindow->SetSelection(QMPartSelection());
}

void QMDeletePartsAction::Undo()
{
    // Backwards, because each anchor describes the tree as it was after the removals before it.
    // With children A, B, C and A and B deleted, both have the parent as anchor: B goes back
    // first, then A in front of it, giving A, B, C again.
    for (size_t i = fPlaces.size(); i-- > 0;) {
        Place& place = fPlaces[i];
        // After the anchor; the parent as anchor makes it the first child.
        place.parent->InsertChild(place.part.Get(), place.anchor.Get());
        place.part->Invalidate();
    }
    QMPartSelection back;
    QMCopyEntries(fEntries, back);
    fWindow->SetSelection(back);
}

void QMDeletePartsAction::Redo()
{
    for (Place& place : fPlaces) {
        place.part->Invalidate();
        place.parent->RemoveChild(place.part.Get());
    }
    fWindow->SetSelection(QMPartSelection());
}

// ---- text styles

QMTextStyleAction::QMTextStyleAction(TQMWindowPartEditorInterface* window,
                                     const QMPartSelection& entries, const TKRTextStyle& style)
    : TKFAction(QMTextStylePartsCommand, window, true, true, window), fWindow(window), fStyle(style)
{
    QMCopyEntries(entries, fEntries);
}

QMTextStyleAction::~QMTextStyleAction() = default;

void QMTextStyleAction::DoIt()
{
    // The old styles are taken on the first run only. Redo calls DoIt again, and the saved styles
    // must stay those from before the edit. They stand in the order of fEntries, which Undo relies
    // on.
    const bool record = fOldStyles.empty();
    for (uint32_t i = 0; i < fEntries.GetCount(); ++i) {
        TKFLeafPart* part = fEntries[i].part.Get();
        if (record)
            fOldStyles.push_back(part->GetPartInfo().textStyle);
        part->AssignTextStyle(fStyle);
        part->Invalidate();
    }
    QMPartSelection back;
    QMCopyEntries(fEntries, back);
    fWindow->SetSelection(back);
}

void QMTextStyleAction::Undo()
{
    for (uint32_t i = 0; i < fEntries.GetCount() && i < fOldStyles.size(); ++i) {
        TKFLeafPart* part = fEntries[i].part.Get();
        part->AssignTextStyle(fOldStyles[i]);
        part->Invalidate();
    }
    QMPartSelection back;
    QMCopyEntries(fEntries, back);
    fWindow->SetSelection(back);
}
