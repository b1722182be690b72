// The window's side of drag and drop: dragging the selection out, offering a container
// of the tree as the drop target, and the hierarchy window's drop.
#include "KREvent.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFDragDrop.h"
#include "parts/KFNodePart.h"
#include "windows/KFDesktopWindow.h"

namespace {

bool Holds(const TKRRect& r, const TKRPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

void TQMWindowPartEditorInterface::StartSelectionDrag(TKFLeafPart* part, const TKRPoint& point)
{
    if (!part || !KFGetDesktopWindow())
        return;
    // The root (and a window root's content) never leaves the window: the drag takes the
    // other selected parts, their ancestor flags counted without it.
    QMPartSelection dragged;
    for (uint32_t i = 0; i < fSelection->GetCount(); ++i) {
        TKFLeafPart* selected = (*fSelection)[i].part.Get();
        if (selected && selected != fEditedRoot.Get() && selected != RootContentPart())
            dragged.Add(QMSelectionEntry(selected));
    }
    dragged.UpdateAncestorFlags();
    if (dragged.GetCount() == 0)
        return;
    TKRPlatformEvent press;
    press.globalWhere = point;
    LocalToScreenPoint(press.globalWhere);
    const TKRRect clicked = QMScreenBounds(part);
    TKRRect all = QMScreenBounds(dragged[0].part.Get());
    for (uint32_t i = 1; i < dragged.GetCount(); ++i)
        all.Union(QMScreenBounds(dragged[i].part.Get()));
    TKRCountedPtr<QMSelectionDragItem> item;
    TKRCountedPtrOut<QMSelectionDragItem>(&item).AdoptNew(new QMSelectionDragItem(this, dragged));
    PostAction(new TKFDragAndDropAction(item.Get(), &press, all, clicked, true));
    // The item holds the selection while the drag runs; the drop's action gives it back.
    ClearSelection();
}

void TQMWindowPartEditorInterface::OfferPartDropTarget(const TKRPoint& point,
                                                       TKFDropCandidate* drag, uint32_t& flavor,
                                                       TKRCountedPtr<TKFDropArea>* out)
{
    if (!out)
        return;
    *out = nullptr;
    TKFLeafPart* root = fEditedRoot.Get();
    if (!root || !drag)
        return;
    TKRPoint inRoot = point;
    LocalToScreenPoint(inRoot);
    root->ScreenToLocalPoint(inRoot);
    TKRRect bounds;
    root->GetLocalBounds(bounds);
    if (!Holds(bounds, inRoot))
        return;
    TKRArray<uint32_t> flavors;
    drag->GetFlavors(flavors);
    uint32_t taken = 0;
    if (KFFlavorListContains(flavors, QMFlavorSelection))
        taken = QMFlavorSelection;
    else if (KFFlavorListContains(flavors, KFFlavorDraggedParts))
        taken = KFFlavorDraggedParts;
    else
        return;

    TKRArray<TKFLeafPart*> excluded;
    TKFLeafPart* content = RootContentPart();
    if (fRootWasDesktopWindow && root->IsNodePart()) {
        TKRCountedPtrArray<TKFLeafPart>& children = static_cast<TKFNodePart*>(root)->GetChildren();
        for (uint32_t i = 0; i < children.GetCount(); ++i)
            if (children[i] != content)
                excluded.Append(children[i]);
    }
    void* data = nullptr;
    if (drag->GetFlavorData(KFFlavorDraggedParts, 0, data) == 0 && data) {
        const auto& dragged = *static_cast<TKRCountedPtrArray<TKFLeafPart>*>(data);
        for (uint32_t i = 0; i < dragged.GetCount(); ++i)
            excluded.Append(dragged[i]);
    }
    TKRCountedPtr<TKFLeafPart> found;
    FindPartAt(root, inRoot, false, &excluded, false, found);
    // A window root holds its parts in its content part: a drop on the window itself
    // goes there, or the parts would leave the content for the frame beside the title.
    if (!found || (content && found.Get() == root))
        found = content ? content : root;
    TKFLeafPart* target = found->IsNodePart() ? found.Get() : found->GetParentLeafPtr();
    if (!target || !target->IsNodePart())
        return;
    flavor = taken;
    TKRCountedPtrOut<TKFDropArea>(out).AdoptNew(
        new QMPartDropCandidate(this, static_cast<TKFNodePart*>(target)));
}

void TQMWindowPartEditorInterface::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                                  TKFDropCandidate* candidate, uint32_t& flavor,
                                                  TKRCountedPtr<TKFDropArea>* out, bool&)
{
    OfferPartDropTarget(point, candidate, flavor, out);
}

void TQMWindowPartEditorInterface::OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate,
                                                 uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out,
                                                 bool&)
{
    OfferPartDropTarget(point, candidate, flavor, out);
}

TKFResponder* TQMWindowPartEditorInterface::FindHierarchyWindow()
{
    TKFResponder* answer = nullptr;
    const TKRArray<TKFResponder*>& listeners = GetListeners();
    for (uint32_t i = 0; i < listeners.GetCount() && !answer; ++i) {
        TKRCountedPtr<TKFResponder> held(listeners[i]);
        held->HandleMessage(QMFindHierarchyMessage, this, reinterpret_cast<intptr_t>(&answer));
    }
    return answer;
}
