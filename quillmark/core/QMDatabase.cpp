#include "core/QMDatabase.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMEditorWindow.h"
#include "windows/KFAlert.h"

namespace {

// Below this many nodes the sort exchanges instead of partitioning.
constexpr uint32_t kQuicksortThreshold = 16;

void Swap(QMDatabase*& a, QMDatabase*& b)
{
    QMDatabase* kept = a;
    a = b;
    b = kept;
}

void ExchangeSort(QMDatabase** nodes, uint32_t count, QMNodeComparison comparison, void* context)
{
    for (uint32_t at = 0; at + 1 < count; ++at)
        for (uint32_t later = at + 1; later < count; ++later)
            if (comparison(nodes[at], nodes[later], context) < 0)
                Swap(nodes[at], nodes[later]);
}

// The middle element is the pivot, so that ids already in either order split evenly;
// only the smaller side recurses, the larger one is taken by the loop, which keeps the
// depth at the logarithm of the count whatever the order.
void SortRange(QMDatabase** nodes, uint32_t count, QMNodeComparison comparison, void* context)
{
    while (count >= kQuicksortThreshold) {
        Swap(nodes[0], nodes[count / 2]);
        QMDatabase* pivot = nodes[0];
        int32_t front = 1;
        int32_t back = static_cast<int32_t>(count) - 1;
        for (;;) {
            while (front <= back && comparison(nodes[front], pivot, context) >= 0)
                ++front;
            while (front <= back && comparison(nodes[back], pivot, context) < 0)
                --back;
            if (front > back)
                break;
            Swap(nodes[front], nodes[back]);
            ++front;
            --back;
        }
        // nodes[1 .. back] may stand before the pivot, the rest after it.
        Swap(nodes[0], nodes[back]);
        const uint32_t before = static_cast<uint32_t>(back);
        const uint32_t after = count - before - 1;
        if (before < after) {
            SortRange(nodes, before, comparison, context);
            nodes += before + 1;
            count = after;
        } else {
            SortRange(nodes + before + 1, after, comparison, context);
            count = before;
        }
    }
    if (count > 1)
        ExchangeSort(nodes, count, comparison, context);
}

} // namespace

void* QMNewBytes(uint32_t size)
{
    // The memory manager gives no block for 0 bytes; one byte stands for none.
    return KRAllocate(size > 0 ? size : 1);
}

void* QMCopyBytes(const void* bytes, uint32_t size)
{
    void* block = QMNewBytes(size);
    if (size > 0)
        std::memcpy(block, bytes, size);
    return block;
}

// ---- the base node

QMDatabase::QMDatabase(uint32_t key) : fFlags(0), fKey(key), fName(nullptr) {}

QMDatabase::~QMDatabase()
{
    DeleteChildren();
    delete fName;
}

void QMDatabase::DeleteChildren()
{
    // Each child goes before its slot, so that nothing sees a freed node listed.
    while (fChildren.GetCount() > 0) {
        const uint32_t last = fChildren.GetCount() - 1;
        QMDatabase* child = fChildren[last];
        fChildren.RemoveElements(last, 1);
        delete child;
    }
}

uint32_t QMDatabase::GetKey() { return fKey; }

const TKRDynamicString* QMDatabase::GetName() { return fName; }

void QMDatabase::SetName(const TKRString* name)
{
    delete fName;
    fName = nullptr;
    // An empty text is no name.
    if (name && !name->IsEmpty())
        fName = new TKRDynamicString(*name);
}

void QMDatabase::SetKey(uint32_t key) { fKey = key; }

uint32_t QMDatabase::GetChildCount() { return fChildren.GetCount(); }

QMDatabase* QMDatabase::GetChild(uint32_t index)
{
    return index < fChildren.GetCount() ? fChildren[index] : nullptr;
}

QMDatabase* QMDatabase::FindChild(uint32_t key)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i]->GetKey() == key)
            return fChildren[i];
    return nullptr;
}

bool QMDatabase::IndexOfChild(QMDatabase* child, uint32_t& index)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i) {
        if (fChildren[i] == child) {
            index = i;
            return true;
        }
    }
    return false;
}

bool QMDatabase::AddChild(QMDatabase* node) { return fChildren.Append(node); }

bool QMDatabase::InsertChild(QMDatabase* node, uint32_t index)
{
    return fChildren.InsertAt(index < fChildren.GetCount() ? index : fChildren.GetCount(), node);
}

void QMDatabase::RemoveChild(QMDatabase* node)
{
    uint32_t index = 0;
    if (IndexOfChild(node, index))
        fChildren.RemoveElements(index, 1);
}

KRErr QMDatabase::Save(TKRResourceFile* file)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i) {
        QMDatabase* child = fChildren[i];
        if (!child->IsModified(2))
            continue;
        const KRErr err = child->Save(file);
        if (err != KRNoErr)
            return err;
    }
    return KRNoErr;
}

KRErr QMDatabase::SaveAs(intptr_t) { return KRNoErr; }

void QMDatabase::FinishSave(bool written)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->FinishSave(written);
}

bool QMDatabase::IsModified(int32_t kind)
{
    if (fFlags & QMNodeModified)
        return true;
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i]->IsModified(kind))
            return true;
    return false;
}

void QMDatabase::SetModified(bool flag)
{
    if (flag)
        fFlags |= QMNodeModified;
    else
        fFlags &= ~QMNodeModified;
}

void QMDatabase::ClearModified()
{
    SetModified(false);
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        fChildren[i]->ClearModified();
}

int32_t QMDatabase::NextFreeID(int32_t start, int32_t lowest, int32_t highest)
{
    if (static_cast<int64_t>(start) > static_cast<int64_t>(highest) + 1)
        return start;
    int32_t id = start;
    bool wrapped = false;
    if (id > highest) {
        id = lowest;
        wrapped = true;
    }
    // One round over the range at most: with every id taken there is no answer, and
    // the caller's alert reports the error rather than the search going on for ever.
    for (;;) {
        if (IsIDFree(id, nullptr))
            return id;
        if (id >= highest) {
            if (wrapped)
                break;
            wrapped = true;
            id = lowest;
        } else {
            ++id;
        }
        if (wrapped && id == start)
            break;
    }
    KRThrow(KRErrBadParameter, QMDatabaseSourcePath, QMDatabaseLineNoFreeID);
}

bool QMDatabase::IsIDFree(int32_t id, QMDatabase* except)
{
    for (uint32_t i = 0; i < fChildren.GetCount(); ++i)
        if (fChildren[i] != except && !fChildren[i]->IsIDFree(id, except))
            return false;
    return true;
}

void QMDatabase::SortChildren(QMNodeComparison comparison, void* context)
{
    QMSortNodes(fChildren, comparison, context);
}

void QMDatabase::ReservedHookA() {}

bool QMDatabase::ReservedHookB() { return true; }

KRErr QMDatabase::CloseEditors()
{
    // A closing editor may take its node out of the list; the next child then stands
    // where it stood.
    for (uint32_t i = 0; i < fChildren.GetCount();) {
        QMDatabase* child = fChildren[i];
        const KRErr err = child->CloseEditors();
        if (err != KRNoErr)
            return err;
        if (i < fChildren.GetCount() && fChildren[i] == child)
            ++i;
    }
    return KRNoErr;
}

void QMDatabase::SetInFile(bool flag)
{
    if (flag)
        fFlags |= QMNodeInFile;
    else
        fFlags &= ~QMNodeInFile;
}

// ---- the resource node

QMResourceDatabase::QMResourceDatabase(uint32_t type, int32_t id, int32_t fileID,
                                       uint32_t attributes, uint32_t size, void* data,
                                       const TKRString* name, bool inFile)
    : QMDatabase(type), fID(id), fFileID(fileID), fAttributes(attributes), fSize(size), fData(data)
{
    SetName(name);
    SetInFile(inFile);
}

QMResourceDatabase::~QMResourceDatabase()
{
    KRFree(fData);
    fEditor = nullptr;
}

void QMResourceDatabase::SetEditor(QMEditor* editor) { fEditor = editor; }

void QMResourceDatabase::SetData(void* block, uint32_t size)
{
    if (block != fData)
        KRFree(fData);
    fData = block;
    if (block)
        fSize = size;
}

void* QMResourceDatabase::DetachData()
{
    void* data = fData;
    fData = nullptr;
    return data;
}

bool QMResourceDatabase::TakeEditorBytes(QMEditor* editor)
{
    if (!editor || editor->GetChangeCount() == 0)
        return false;
    uint32_t size = 0;
    void* bytes = editor->GetData(size);
    if (!bytes)
        return false;
    SetData(bytes, size);
    QMDatabase::SetModified(true);
    return true;
}

bool QMResourceDatabase::IsModified(int32_t kind)
{
    const bool editorChanged = fEditor && fEditor->GetChangeCount() > 0;
    if (kind == 1)
        return editorChanged;
    return fData || (fFlags & QMNodeModified) || editorChanged;
}

void QMResourceDatabase::SetModified(bool flag)
{
    QMDatabase::SetModified(flag);
    if (!fEditor)
        return;
    fEditor->SetChangeCount(flag ? fEditor->GetChangeCount() + 1 : 0);
}

bool QMResourceDatabase::IsIDFree(int32_t id, QMDatabase*) { return id != fID && id != fFileID; }

KRErr QMResourceDatabase::CloseEditors()
{
    if (!fEditor)
        return KRNoErr;
    // Out of the node first: closing the editor's window comes back here through the
    // editor, which must find the node without an editor.
    TKRCountedPtr<QMEditor> editor(fEditor);
    TakeEditorBytes(editor);
    fEditor = nullptr;
    // The node may be gone once the editor closed (its document drops a new resource
    // that was left without data): nothing of it is touched after this.
    editor->CloseAllWindows();
    return KRNoErr;
}

KRErr QMResourceDatabase::LoadData(TKRResourceFile* file, bool& loadedFromFile, bool& created)
{
    loadedFromFile = false;
    created = false;
    if (fData)
        return KRNoErr;
    if (IsInFile()) {
        if (!file)
            return KRErrResourceNotFound;
        TKRResourceHandle* handle = nullptr;
        const KRErr err = file->GetResourceHere(fKey, static_cast<int16_t>(fFileID), handle, true);
        if (err != KRNoErr)
            return err;
        if (!handle)
            return KRErrResourceNotFound;
        TKRHeldResource held(handle);
        SetData(QMCopyBytes(handle->GetData(), handle->GetSize()), handle->GetSize());
        loadedFromFile = true;
    } else {
        QMEditorCreator* creator = QMFindEditorCreator(fKey);
        if (!creator)
            return KRErrResourceNotFound;
        uint32_t size = 0;
        void* bytes = creator->CreateNewResourceData(size);
        if (bytes) {
            SetData(bytes, size);
            created = true;
        }
    }
    return fData ? KRNoErr : KRErrResourceNotFound;
}

void QMResourceDatabase::BuildTitle(TKRString& out)
{
    out.SetLength(0);
    TKRDynamicString type;
    type.SetNumberOrCode(fKey, true);
    out.Append(type);
    TKRDynamicString number;
    number.SetInteger(fID);
    out.Append(TKRDynamicString(" "));
    out.Append(number);
    if (fName && !fName->IsEmpty()) {
        out.Append(TKRDynamicString(": "));
        out.Append(*fName);
    }
}

KRErr QMResourceDatabase::OpenEditor(QMDocument* document, TKRResourceFile* file, int32_t mode)
{
    if (fEditor) {
        fEditor->BringToFront(true);
        return KRNoErr;
    }
    bool loaded = false;
    bool created = false;
    KRErr err = LoadData(file, loaded, created);
    if (err != KRNoErr)
        return err;
    if (!fData)
        return KRErrHeapExhausted;
    uint32_t type = fKey;
    if (mode == QMOpenWithHexEditor)
        type = QMHexEditorType;
    else if (mode == QMOpenWithTextualEditor)
        type = QMTextualEditorType;
    QMEditorCreator* creator = QMFindEditorCreator(type);
    if (!creator) {
        if (loaded || created)
            SetData(nullptr, fSize);
        return KRErrResourceNotFound;
    }
    try {
        TKRDynamicString title;
        BuildTitle(title);
        creator->OpenEditor(document, this, title, &fEditor);
        if (QMEditor* editor = fEditor.Get()) {
            TKRCountedPtr<QMEditor> keep(editor);
            TKRSaveResourceFile savedFile;
            editor->SetNextResponder(document);
            editor->SetKind(QMOpenEditorCommand);
            editor->CreateWindows();
            editor->SetName(title);
            if (creator->IsPartResourceType() && file)
                KRSetCurrentResourceFile(file);
            editor->ShowWindows();
            if (TQMEditorWindow* window = editor->GetEditorWindow())
                window->Activate();
            if (created)
                editor->NoteChange(QMNewResourceChange);
        }
    } catch (const TKRException&) {
        // What the failed opening made goes again: the node is as it was.
        TKRCountedPtr<QMEditor> editor(fEditor);
        fEditor = nullptr;
        if (editor) {
            try {
                editor->CloseAllWindows();
            } catch (const TKRException&) {
                // The first failure is the one reported.
            }
        }
        if (loaded || created)
            SetData(nullptr, fSize);
        throw;
    }
    // The editor keeps its own copy of what was loaded for it.
    if (loaded || created)
        SetData(nullptr, fSize);
    return KRNoErr;
}

KRErr QMResourceDatabase::Save(TKRResourceFile* file)
{
    const TKRDynamicString* name = GetName();
    KRErr readError = KRNoErr;
    fSaveStaged = false;
    fChangesBeforeSave = fEditor ? fEditor->GetChangeCount() : 0;
    fDataTakenForSave = !fData;
    try {
        if (fData) {
            if (fEditor && fEditor->GetChangeCount() > 0) {
                uint32_t size = 0;
                void* bytes = fEditor->GetData(size);
                if (!bytes)
                    KRThrow(KRErrBadParameter, QMDatabaseSourcePath,
                            QMDatabaseLineNoEditorBytesHeld);
                SetData(bytes, size);
            }
        } else if (fEditor) {
            uint32_t size = 0;
            void* bytes = fEditor->GetData(size);
            if (!bytes)
                KRThrow(KRErrBadParameter, QMDatabaseSourcePath, QMDatabaseLineNoEditorBytes);
            SetData(bytes, size);
        } else if (file) {
            TKRResourceHandle* handle = nullptr;
            readError = file->GetResourceHere(fKey, static_cast<int16_t>(fFileID), handle, true);
            if (readError == KRNoErr && handle) {
                TKRHeldResource held(handle);
                SetData(QMCopyBytes(handle->GetData(), handle->GetSize()), handle->GetSize());
            }
        }
        if (!fData)
            return readError != KRNoErr ? readError : KRErrHeapExhausted;
        if (!file)
            KRThrow(KRErrBadParameter, QMDatabaseSourcePath, QMDatabaseLineAddFailed);

        // The old resource leaves the map, or, keeping its number, takes the new bytes
        // where it stands, so the map keeps its order; a protected one refuses either
        // until its bit is cleared.
        TKRResourceHandle* old = nullptr;
        if (file->GetResourceHere(fKey, static_cast<int16_t>(fFileID), old, false) == KRNoErr &&
            old) {
            uint32_t attributes = 0;
            KRErr err = file->GetAttributes(old, attributes);
            if (err == KRNoErr && (attributes & QMAttributeProtected))
                err = file->SetAttributes(old, attributes & ~QMAttributeProtected);
            // A name taken away goes with the old entry: the map has no place for "none"
            // but a new one.
            const TKRString255& stored = old->GetName();
            const bool named = name && name->GetByteLength() > 0;
            const bool inPlace = fFileID == fID && (named || stored.GetByteLength() == 0);
            if (err == KRNoErr && inPlace) {
                old->SetData(QMCopyBytes(fData, fSize), fSize);
                if (named && (stored.GetByteLength() != name->GetByteLength() ||
                              std::memcmp(stored.GetCString(), name->GetCString(),
                                          stored.GetByteLength()) != 0))
                    err = old->SetInfo(static_cast<int16_t>(fID), name);
                if (err == KRNoErr)
                    err = file->MarkChanged(old);
                // Marked changed before the attributes are set, as below.
                if (err == KRNoErr)
                    err = file->SetAttributes(old, fAttributes | QMAttributeChanged);
            } else if (err == KRNoErr) {
                err = file->RemoveResource(old);
            }
            old->Release();
            if (err != KRNoErr)
                KRThrow(err, QMDatabaseSourcePath, QMDatabaseLineAddFailed);
            if (inPlace) {
                fSaveStaged = true;
                return KRNoErr;
            }
        }

        // The file's handle gets a copy: until the add succeeded the node keeps its
        // bytes, and a refused handle frees only its own.
        TKRDynamicString handleName;
        if (name)
            handleName = *name;
        TKRResourceHandle* handle = new TKRResourceHandle(
            QMCopyBytes(fData, fSize), fSize, static_cast<int16_t>(fID), fKey, true, &handleName);
        KRErr err = file->AddResource(handle);
        if (err != KRNoErr) {
            handle->Release();
            KRThrow(err, QMDatabaseSourcePath, QMDatabaseLineAddFailed);
        }
        // Marked changed before the attributes are set: a protected resource refuses
        // the mark once its bit is on.
        err = file->MarkChanged(handle);
        uint32_t present = 0;
        if (err == KRNoErr)
            err = file->GetAttributes(handle, present);
        if (err == KRNoErr)
            err = file->SetAttributes(handle, present | fAttributes | QMAttributeChanged);
        handle->Release();
        if (err != KRNoErr)
            KRThrow(err, QMDatabaseSourcePath, QMDatabaseLineAddFailed);

        // The node stays as it is until the file is written (FinishSave): a write that
        // fails leaves the work here for the next save.
        fSaveStaged = true;
        return KRNoErr;
    } catch (const TKRException& e) {
        KFShowAlert(TKRDynamicString("SaveDB failed."));
        return e.GetCode();
    }
}

void QMResourceDatabase::FinishSave(bool written)
{
    if (fSaveStaged && written) {
        // The file holds the bytes now.
        SetData(nullptr, fSize);
        fFileID = fID;
        SetInFile(true);
        QMDatabase::SetModified(false);
    } else if (!written) {
        // As before the save: the bytes it took from the file or the editor go again,
        // and the editor's changes, which taking its bytes counted as saved, are not.
        if (fDataTakenForSave)
            SetData(nullptr, fSize);
        if (fEditor && fEditor->GetChangeCount() == 0 && fChangesBeforeSave > 0)
            fEditor->SetChangeCount(fChangesBeforeSave);
    }
    fSaveStaged = false;
    fChangesBeforeSave = 0;
    fDataTakenForSave = false;
    QMDatabase::FinishSave(written);
}

// ---- sorting

void QMSortNodes(TKRArray<QMDatabase*>& nodes, QMNodeComparison comparison, void* context)
{
    if (nodes.GetCount() > 1)
        SortRange(nodes.GetStorage(), nodes.GetCount(), comparison, context);
}

int32_t QMCompareByID(QMDatabase* first, QMDatabase* second, void*)
{
    // Only resource nodes are sorted by id.
    return static_cast<QMResourceDatabase*>(second)->GetID() -
           static_cast<QMResourceDatabase*>(first)->GetID();
}
