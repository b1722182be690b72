// The window's side of its part hierarchy window: the list follows the selection and the
// edited tree, and goes when the window closes.
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMWindowPartEditor.h"

// Gives null when the editor is null, when no listener answers with a window, or when the answer
// is of another type; callers must test for it.
TQMPartHierarchyPart* QMHierarchyListOf(TQMWindowPartEditorInterface* editor)
{
    auto* window =
        editor ? dynamic_cast<TQMPartHierarchyWindow*>(editor->FindHierarchyWindow()) : nullptr;
    return window ? window->GetHierarchyPart() : nullptr;
}

void TQMWindowPartEditorInterface::SyncHierarchySelection()
{
    TQMPartHierarchyPart* list = QMHierarchyListOf(this);
    if (!list)
        return;
    // The list is emptied and refilled in selection order, so it needs no record of what changed.
    list->ClearSelected();
    for (uint32_t i = 0; i < fSelection->GetCount(); ++i)
        list->AddSelected((*fSelection)[i].part.Get());
}

void TQMWindowPartEditorInterface::RebuildHierarchy()
{
    auto* window = dynamic_cast<TQMPartHierarchyWindow*>(FindHierarchyWindow());
    if (!window)
        return;
    // The collapsed parts are saved before the tree is shown again and put back afterwards. The
    // list is fetched a second time in case the window then has another one.
    TKRCountedPtrArray<TKFLeafPart> collapsed;
    if (TQMPartHierarchyPart* list = window->GetHierarchyPart())
        collapsed = list->GetCollapsed();
    QMShowHierarchy(window, fEditedRoot.Get());
    if (TQMPartHierarchyPart* list = window->GetHierarchyPart())
        list->SetCollapsed(collapsed);
}
