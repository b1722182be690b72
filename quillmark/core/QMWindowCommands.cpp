// The resource commands of a document: new, add, copy, paste, clear, info, duplicate
// and rewrite. None is undoable: each notes its change on the document.
#include <algorithm>
#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "core/KFApplication.h"
#include "core/QMDialogs.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMWindow.h"
#include "lists/KFListPart.h"
#include "windows/KFAlert.h"

namespace {

// The search for a new resource's ID starts here, though NextFreeID may also give one from the
// whole range between the two limits below.
constexpr int32_t kFirstNewID = 128;
constexpr int32_t kLowestID = 0;
constexpr int32_t kHighestID = 32767;

void Alert(const char* text) { KFShowAlert(TKRDynamicString(text)); }

// The entries of a scrap get copied, so the block is shared: the last copy to go frees it, with
// KRFree.
std::shared_ptr<void> OwnedBytes(void* block) { return std::shared_ptr<void>(block, KRFree); }

// The application's resources current for a scope: the dialogs load from them.
class TApplicationResourcesCurrent {
public:
    // The member is built before this body runs, so it notes the current file before the switch.
    // Without an application or a resource file of its own, the current file stays as it was.
    TApplicationResourcesCurrent()
    {
        if (TKFApplication* application = KFGetApplication())
            if (TKRResourceFile* own = application->GetResourceFiles())
                KRSetCurrentResourceFile(own);
    }

private:
    TKRSaveResourceFile fSaved;
};

} // namespace

// Treats start as a wish: it is kept if free, otherwise the search goes on from there. The null
// says that no node is exempt from the test, unlike in ResourceInfo, where a node may keep its own
// ID.
int32_t TQMWindow::FreeIDIn(QMDatabase* type, int32_t start)
{
    if (type->IsIDFree(start, nullptr))
        return start;
    return type->NextFreeID(start, kLowestID, kHighestID);
}

// The focus decides how type and ID are found. With the type list focused, or no type shown, a
// dialog asks for them; with the resource list focused, the shown type is used with a free ID.
// With any other focus nothing happens.
void TQMWindow::NewResource()
{
    try {
        TApplicationResourcesCurrent current;
        uint32_t type = 0;
        int32_t id = kFirstNewID;
        uint32_t attributes = 0;
        TKRDynamicString name;
        if (IsTypeListFocused() || fShownType < 0) {
            TKRCountedPtr<TQMNewDlg> dialog;
            QMLoadNewDialog(&type, &id, &name, &attributes, &dialog);
            const bool accepted = dialog->Run();
            dialog->CloseDialog();
            if (!accepted)
                return;
        } else if (IsResourceListFocused()) {
            // A type is shown at this point, since a negative fShownType took the dialog branch.
            QMDatabase* shown = GetShownTypeNode();
            type = shown->GetKey();
            id = shown->NextFreeID(kFirstNewID, kLowestID, kHighestID);
        } else {
            return;
        }
        // An empty name goes in as null, so the resource has no name instead of an empty one. On
        // failure AddResource has shown its own alert and gives null, hence no second alert here.
        QMResourceDatabase* node =
            AddResource(type, id, attributes, 0, name.IsEmpty() ? nullptr : &name, nullptr, true);
        if (node)
            OpenResource(node, QMOpenWithOwnEditor);
    } catch (const TKRException&) {
        Alert("NewResource() failed.");
    }
}

// Finds or makes the type's node, settles on a free ID and adds a modified resource under it.
// Returns null after an alert if something failed. With select false no row is made for the
// resource, so the caller must see to the list, as Paste does.
QMResourceDatabase* TQMWindow::AddResource(uint32_t type, int32_t id, uint32_t attributes,
                                           uint32_t size, const TKRString* name, void* bytes,
                                           bool select)
{
    // The bytes are the node's from here on, whatever happens.
    std::unique_ptr<void, void (*)(void*)> owned(bytes, KRFree);
    try {
        int32_t typeIndex = -1;
        QMDatabase* typeNode = FindTypeNode(type, &typeIndex);
        if (!typeNode) {
            // The pointer owns the new type until AddChild has accepted it; only then is it
            // released to the document.
            std::unique_ptr<QMDatabase> made(new QMDatabase(type));
            if (!QMDatabase::AddChild(made.get()))
                KR_THROW(KRErrOutOfMemory);
            typeNode = made.release();
            // Fetched before the sort because fShownType is an index, which the sort can make
            // stale. If the type at index 2 is shown and the new one sorts in at 1, the shown type
            // moves to 3.
            QMDatabase* shown = GetShownTypeNode();
            SortChildren(QMCompareTypes);
            FindTypeNode(type, &typeIndex);
            if (fTypeList && fTypeList->InsertCells(typeIndex, 1, true) != KRNoErr)
                KR_THROW(KRErrOutOfMemory);
            // The shown type keeps its rows wherever the new type went.
            if (shown)
                FindTypeNode(shown->GetKey(), &fShownType);
            UpdateTypeCount();
        }
        // The ID asked for may be taken: pasting 128 into a type that already has a 128 gives the
        // copy another ID.
        id = FreeIDIn(typeNode, id);
        QMResourceDatabase* node = new QMResourceDatabase(
            type, id, id, attributes & ~QMAttributeChanged, size, nullptr, name, false);
        // The bytes are handed over only once the node exists; had its construction thrown, owned
        // would still free them.
        node->SetData(owned.release(), size);
        // Deletes the node if the type does not take it.
        std::unique_ptr<QMResourceDatabase> kept(node);
        node->SetModified(true);
        if (!typeNode->AddChild(node))
            KR_THROW(KRErrOutOfMemory);
        kept.release();
        typeNode->SortChildren(QMCompareByID);
        NoteDocumentChange(QMAddChange);
        if (select) {
            ShowType(typeIndex);
            if (fResourceList)
                fResourceList->SetAllSelected(false, true);
            SelectResourceRow(node);
        }
        return node;
    } catch (const TKRException&) {
        Alert("AddNewResource() failed.");
        return nullptr;
    }
}

// Fills the scrap with copies of the selected resources. With nothing selected the old scrap
// survives, as the return comes before the clear.
void TQMWindow::Copy(QMResourceScrap& scrap)
{
    const std::vector<QMResourceDatabase*> selected = SelectedResources();
    if (selected.empty())
        return;
    scrap.clear();
    bool failed = false;
    for (QMResourceDatabase* node : selected) {
        QMScrapEntry entry;
        entry.type = node->GetKey();
        entry.id = node->GetID();
        entry.attributes = node->GetAttributes() & ~QMAttributeChanged;
        if (const TKRDynamicString* name = node->GetName()) {
            entry.named = true;
            entry.name = *name;
        }
        try {
            // Bytes held by the node win over the file, so that unsaved edits are what gets
            // copied.
            if (node->HoldsData()) {
                entry.bytes = OwnedBytes(QMCopyBytes(node->GetData(), node->GetSize()));
                entry.size = node->GetSize();
            } else if (node->IsInFile() && fResourceFile) {
                TKRResourceHandle* handle = nullptr;
                // The file is asked by the file ID, not by the ID the node shows, since
                // ResourceInfo can give the node another one.
                const KRErr err = fResourceFile->GetResourceHere(
                    node->GetKey(), static_cast<int16_t>(node->GetFileID()), handle, true);
                if (err != KRNoErr || !handle) {
                    failed = true;
                    continue;
                }
                TKRHeldResource held(handle);
                entry.bytes = OwnedBytes(QMCopyBytes(handle->GetData(), handle->GetSize()));
                entry.size = handle->GetSize();
            } else {
                // Neither bytes nor a place in the file: the resource is left out without counting
                // as a failure.
                continue;
            }
        } catch (const TKRException&) {
            // One unreadable resource does not stop the others; a single alert after the loop
            // covers them all.
            failed = true;
            continue;
        }
        scrap.push_back(entry);
    }
    if (failed)
        Alert("Not all selected resources could be copied.");
}

// Adds each entry as a new resource. The first one added decides which type is shown, and later
// ones of that type join the selection.
void TQMWindow::Paste(const QMResourceScrap& scrap)
{
    if (scrap.empty())
        return;
    if (fResourceList)
        fResourceList->SetAllSelected(false, true);
    bool first = true;
    try {
        for (const QMScrapEntry& entry : scrap) {
            // AddResource takes its bytes over, so it gets a copy; the scrap keeps its own and can
            // be pasted again.
            void* bytes = QMCopyBytes(entry.bytes.get(), entry.size);
            QMResourceDatabase* node =
                AddResource(entry.type, entry.id, entry.attributes, entry.size,
                            entry.named ? &entry.name : nullptr, bytes, false);
            if (!node)
                continue;
            int32_t typeIndex = -1;
            QMDatabase* type = FindTypeNode(node->GetKey(), &typeIndex);
            if (first) {
                // No cell is inserted for this node, as ShowType sets up the rows of the type it
                // is already in.
                ShowType(typeIndex);
                SelectResourceRow(node);
                first = false;
                continue;
            }
            // Only the shown type has rows; another type's shows when it is chosen.
            uint32_t row = 0;
            // The comparison holds even if this entry brought a new type, because AddResource has
            // by then brought fShownType up to date.
            if (typeIndex == fShownType && fResourceList && type->IndexOfChild(node, row)) {
                if (fResourceList->InsertCells(static_cast<int32_t>(row), 1, true) != KRNoErr)
                    KR_THROW(KRErrOutOfMemory);
                fResourceList->SelectCell(static_cast<int32_t>(row), true, true);
            }
        }
    } catch (const TKRException&) {
        Alert("Error pasting the resource scrap.");
    }
    RedrawLists();
}

// Deletes the selected resources in two passes, first closing their editors, then taking the nodes
// out of the type.
void TQMWindow::Clear()
{
    const std::vector<QMResourceDatabase*> selected = SelectedResources();
    if (selected.empty())
        return;
    QMDatabase* type = GetShownTypeNode();
    try {
        // The editors go first: closing one may take a never-saved resource out of its
        // type, which must then not be removed again.
        for (QMResourceDatabase* node : selected) {
            uint32_t at = 0;
            if (!type->IndexOfChild(node, at))
                continue;
            if (QMEditor* editor = node->GetEditor()) {
                TKRCountedPtr<QMEditor> closing(editor);
                // The resource is going away, so its editor closes with no changes left to count
                // as unsaved.
                closing->SetChangeCount(0);
                closing->CloseNow();
            }
        }
        std::vector<QMResourceDatabase*> removed;
        for (QMResourceDatabase* node : selected) {
            uint32_t at = 0;
            if (!type->IndexOfChild(node, at))
                continue;
            // Just a resource that is in the file needs a deletion noted for the next save; one
            // that was never saved simply disappears with its node.
            if (node->IsInFile()) {
                PendingDeletion deletion = {node->GetKey(), node->GetFileID()};
                if (!fPendingDeletions.Append(deletion))
                    KR_THROW(KRErrFailed);
            }
            removed.push_back(node);
        }
        NoteDocumentChange(QMClearChange);
        for (QMResourceDatabase* node : removed) {
            // RemoveChild takes the node out of the type but leaves it alive, so it is deleted
            // here.
            type->RemoveChild(node);
            delete node;
        }
        type->SortChildren(QMCompareByID);
        SetResourceRows();
        if (fResourceList)
            fResourceList->SetAllSelected(false, true);
        RedrawLists();
    } catch (const TKRException&) {
        Alert("Error deleteing resources.");
        // Closing editors may already have taken resources out, so the rows are set again after a
        // failure too.
        SetResourceRows();
    }
}

// Runs the dialog for the selected resources one after the other. It edits copies of the ID, name
// and attributes, so leaving one unchanged touches nothing and goes on to the next.
void TQMWindow::ResourceInfo()
{
    const std::vector<QMResourceDatabase*> selected = SelectedResources();
    QMDatabase* type = GetShownTypeNode();
    try {
        for (QMResourceDatabase* node : selected) {
            int32_t id = node->GetID();
            uint32_t attributes = node->GetAttributes();
            TKRDynamicString name;
            if (const TKRDynamicString* old = node->GetName())
                name = *old;
            bool changed = false;
            {
                TApplicationResourcesCurrent current;
                TKRCountedPtr<TQMInfoDlg> dialog;
                QMLoadInfoDialog(dialog);
                try {
                    changed = QMRunInfoDialog(dialog, id, name, attributes);
                } catch (...) {
                    // The dialog must be closed on this way out as well; the outer handler then
                    // shows the alert.
                    dialog->CloseDialog();
                    throw;
                }
                dialog->CloseDialog();
            }
            if (!changed)
                continue;
            NoteDocumentChange(QMInfoChange);
            node->SetModified(true);
            const int32_t oldID = node->GetID();
            // A taken ID costs only the ID change: going from 128 to a used 130 keeps 128, while
            // the new name and attributes still apply.
            if (id != oldID && !type->IsIDFree(id, node)) {
                Alert("Not a unique ID.");
                id = oldID;
            }
            node->SetID(id);
            node->SetAttributes(attributes);
            node->SetName(&name);
            if (fResourceList)
                fResourceList->Invalidate();
            // A new ID can move the resource to another row, so the selection is made again from
            // the node.
            if (id != oldID) {
                type->SortChildren(QMCompareByID);
                if (fResourceList) {
                    fResourceList->SetAllSelected(false, true);
                    SelectResourceRow(node);
                }
            }
        }
    } catch (const TKRException&) {
        Alert("ResourceInfo() failed.");
    }
}

// Goes through a scrap of its own, leaving the caller's alone. The originals still hold their IDs,
// so AddResource finds free ones for the copies; with nothing selected, Paste gets an empty scrap
// and returns.
void TQMWindow::Duplicate()
{
    QMResourceScrap scrap;
    Copy(scrap);
    Paste(scrap);
}

// Opens each resource in its own editor, marks it modified and closes it again. The type list's
// focus means all resources of the shown type, the resource list's just the selected ones. The
// first editor that fails to open ends the loop.
void TQMWindow::Rewrite()
{
    try {
        std::vector<QMResourceDatabase*> nodes;
        QMDatabase* type = GetShownTypeNode();
        if (IsTypeListFocused() && type) {
            for (uint32_t i = 0; i < type->GetChildCount(); ++i)
                nodes.push_back(static_cast<QMResourceDatabase*>(type->GetChild(i)));
        } else if (IsResourceListFocused() && type) {
            nodes = SelectedResources();
        }
        for (QMResourceDatabase* node : nodes) {
            const KRErr err = node->OpenEditor(GetDocument(), fResourceFile, QMOpenWithOwnEditor);
            if (err != KRNoErr)
                KR_THROW(err);
            node->SetModified(true);
            node->CloseEditors();
        }
        NoteDocumentChange(QMRewriteChange);
    } catch (const TKRException&) {
        // Ends quietly, as the command always has.
    }
    RedrawLists();
}
