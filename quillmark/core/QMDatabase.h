// A document's resources in memory: a tree of database nodes with the document's root
// at the top, one type node per resource type below it and one resource node per
// resource below those. The nodes hold what the lists show (type, id, name,
// attributes, size), the modified state, the bytes of a resource while it is edited or
// waits to be saved, and the editor that has it open. Saving walks the tree and
// replaces each modified resource in the resource file; nothing reaches the file
// before that. The same node class holds the menu editors' items and the body-part
// editor's slices.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRErrors.h"

class QMDocument;
class QMEditor;
class TKRResourceFile;

// Where the database's errors are raised from, and the lines they name.
constexpr const char* QMDatabaseSourcePath = "quillmark/core/QMDatabase";
enum : int32_t {
    QMDatabaseLineNoFreeID = 412,
    QMDatabaseLineNoEditorBytes = 965,
    QMDatabaseLineNoEditorBytesHeld = 1004,
    QMDatabaseLineNoResource = 1037,
    QMDatabaseLineAddFailed = 1047,
};

// The node flags.
enum : uint32_t {
    QMNodeModified = 0x1,
    QMNodeInFile = 0x4,
};

// The resource attribute bits the editor shows and keeps.
enum : uint32_t {
    QMAttributeChanged = 0x02,
    QMAttributePreload = 0x04,
    QMAttributeProtected = 0x08,
    QMAttributeLocked = 0x10,
    QMAttributePurgeable = 0x20,
    QMAttributeSystemHeap = 0x40,
};

// The key of a document's root node.
constexpr uint32_t QMRootNodeKey = 0x6D736463; // 'msdc'

// The modes of opening an editor: the type's own editor, the hex editor, the textual
// editor.
enum : int32_t {
    QMOpenWithOwnEditor = 0,
    QMOpenWithHexEditor = 1,
    QMOpenWithTextualEditor = 2,
};

// The types the registry is asked for in the hex and textual modes.
constexpr uint32_t QMHexEditorType = 0x3F3F3F3F;     // '????'
constexpr uint32_t QMTextualEditorType = 0x54524564; // 'TREd'

// The change an editor notes for a resource it was given new bytes for.
constexpr int32_t QMNewResourceChange = 23236;
// The command recorded as the one that made an editor.
constexpr int32_t QMOpenEditorCommand = 1020;

class QMDatabase;

// Non-negative when first may stand before second.
using QMNodeComparison = int32_t (*)(QMDatabase* first, QMDatabase* second, void* context);

// Bytes of the memory manager (KRFree) that stand for a resource's data: a block even
// for 0 bytes, so that an empty resource is data like any other. Null only when
// memory ran out (which raises).
void* QMNewBytes(uint32_t size);
void* QMCopyBytes(const void* bytes, uint32_t size);

class QMDatabase {
public:
    explicit QMDatabase(uint32_t key = 0);
    // Deletes every child and frees the name.
    virtual ~QMDatabase();
    QMDatabase(const QMDatabase&) = delete;
    QMDatabase& operator=(const QMDatabase&) = delete;

    // ---- the operations, in their table order
    virtual void DeleteChildren();
    virtual uint32_t GetKey();
    // Null when the node has no name.
    virtual const TKRDynamicString* GetName();
    // A copy of the name; null clears it.
    virtual void SetName(const TKRString* name);
    virtual void SetKey(uint32_t key);
    virtual uint32_t GetChildCount();
    // Null past the end.
    virtual QMDatabase* GetChild(uint32_t index);
    // The first child with the key, or null.
    virtual QMDatabase* FindChild(uint32_t key);
    // Whether the node is a child; index counts the children before it.
    virtual bool IndexOfChild(QMDatabase* child, uint32_t& index);
    // The node becomes a child owned by this one; false when the list cannot grow.
    virtual bool AddChild(QMDatabase* node);
    virtual bool InsertChild(QMDatabase* node, uint32_t index);
    // The node leaves the list; the caller deletes it.
    virtual void RemoveChild(QMDatabase* node);
    // Saves every child modified in the sense of kind 2, in order; the first non-zero
    // code stops it.
    virtual KRErr Save(TKRResourceFile* file);
    virtual KRErr SaveAs(intptr_t argument);
    // After the file a save went into was written (written) or not: each child that
    // Save put into the file's map takes its saved state, or keeps its work for the next
    // save. Down the tree.
    virtual void FinishSave(bool written);
    // Bit 0 or any child.
    virtual bool IsModified(int32_t kind);
    virtual void SetModified(bool flag);
    // The node's own bit and then every child's, down the tree.
    virtual void ClearModified();
    // From start upwards the first id that IsIDFree answers for, going on from lowest
    // past highest; a start above highest + 1 comes back as it is. With every id of the
    // range taken, one full round raises KRErrBadParameter.
    virtual int32_t NextFreeID(int32_t start, int32_t lowest, int32_t highest);
    // True when every child but except answers true.
    virtual bool IsIDFree(int32_t id, QMDatabase* except);
    virtual void SortChildren(QMNodeComparison comparison, void* context = nullptr);
    virtual void ReservedHookA();
    virtual bool ReservedHookB();
    // Each child's, in order, to the first non-zero code.
    virtual KRErr CloseEditors();

    uint32_t GetFlags() const { return fFlags; }
    bool IsInFile() const { return (fFlags & QMNodeInFile) != 0; }
    void SetInFile(bool flag);

protected:
    TKRArray<QMDatabase*> fChildren;
    uint32_t fFlags;
    uint32_t fKey;
    TKRDynamicString* fName;
};

// One resource of a document.
class QMResourceDatabase : public QMDatabase {
public:
    // Takes over data (a block of QMNewBytes, or null for none); inFile sets bit 2.
    QMResourceDatabase(uint32_t type, int32_t id, int32_t fileID, uint32_t attributes,
                       uint32_t size, void* data, const TKRString* name, bool inFile);
    // Frees the data and lets the editor go.
    ~QMResourceDatabase() override;

    // ---- the replaced operations
    // The bytes go into the file's map in place of the resource under its file id
    // (below); the node keeps them, and its mark, until FinishSave.
    KRErr Save(TKRResourceFile* file) override;
    // Written: the node holds no bytes, is in the file under its id and unmarked. Not
    // written: as before the save, its editor's changes counted again.
    void FinishSave(bool written) override;
    // Kind 1: whether the open editor has unsaved changes. Others: held data, bit 0 or
    // the editor's changes.
    bool IsModified(int32_t kind) override;
    // The open editor's change count goes up by one, or to 0 when cleared.
    void SetModified(bool flag) override;
    // False for the id or the file id.
    bool IsIDFree(int32_t id, QMDatabase* except) override;
    // The editor's unsaved bytes become the data; the editor is closed and let go.
    KRErr CloseEditors() override;

    // The data: held already (0 at once), read from the file under the file id when
    // the resource is there (loadedFromFile), else the creator's new bytes (created).
    // KRErrResourceNotFound when no data results; a read error as it came.
    KRErr LoadData(TKRResourceFile* file, bool& loadedFromFile, bool& created);
    // Opens the resource in its editor (mode: QMOpenWith...), or brings the open one
    // to the front.
    KRErr OpenEditor(QMDocument* document, TKRResourceFile* file, int32_t mode);
    // "TYPE id", then ": name" when there is a name.
    void BuildTitle(TKRString& out);

    int32_t GetID() const { return fID; }
    void SetID(int32_t id) { fID = id; }
    int32_t GetFileID() const { return fFileID; }
    void SetFileID(int32_t id) { fFileID = id; }
    uint32_t GetAttributes() const { return fAttributes; }
    void SetAttributes(uint32_t attributes) { fAttributes = attributes; }
    uint32_t GetSize() const { return fSize; }
    void SetSize(uint32_t size) { fSize = size; }
    QMEditor* GetEditor() const { return fEditor.Get(); }
    // The editor slot the creator fills.
    TKRCountedPtr<QMEditor>* EditorSlot() { return &fEditor; }
    void SetEditor(QMEditor* editor);
    const void* GetData() const { return fData; }
    void* GetData() { return fData; }
    bool HoldsData() const { return fData != nullptr; }
    // Takes over the block (null: none) as the data and its size; the old one is freed.
    void SetData(void* block, uint32_t size);
    // The data handed to the caller, who frees it; the node holds none.
    void* DetachData();
    // When the editor has unsaved changes, its bytes replace the data and the node is
    // marked modified (bit 0 alone: the editor's count is the editor's). Whether bytes
    // were taken.
    bool TakeEditorBytes(QMEditor* editor);

private:
    int32_t fID;
    int32_t fFileID;
    uint32_t fAttributes;
    uint32_t fSize;
    TKRCountedPtr<QMEditor> fEditor;
    void* fData;
    // Save put the bytes into the file's map; FinishSave settles it.
    bool fSaveStaged = false;
    // The editor's change count when Save took its bytes, and whether the node held
    // no bytes before Save took them.
    uint32_t fChangesBeforeSave = 0;
    bool fDataTakenForSave = false;
};

// The in-place sort of the nodes: a quicksort around the middle element that recurses
// into the smaller part only, exchange sorts below 16 elements. Not stable.
void QMSortNodes(TKRArray<QMDatabase*>& nodes, QMNodeComparison comparison, void* context);
// Resource nodes by id, ascending: the second's id minus the first's.
int32_t QMCompareByID(QMDatabase* first, QMDatabase* second, void* context);
