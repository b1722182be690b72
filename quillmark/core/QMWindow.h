// The window of a resource-file document: a document windoid loaded from 'Wind' 131
// with a list of the file's types and a list of the shown type's resources. It is also
// the root of the document's resource tree, holds the open file, its resource-file
// object and the deletions waiting for the next save, and runs the resource commands
// (new, info, cut, copy, paste, duplicate, clear, rewrite) and the saves.
//
// The code is split by concern: QMWindow.cpp (parts, opening, showing, placement,
// messages, keys and enabling), QMWindowRows.cpp (the rows' drawing),
// QMWindowCommands.cpp (the resource commands and the scrap) and QMWindowSave.cpp
// (saving and Save As).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRUIImageDisplay.h"
#include "core/QMDatabase.h"
#include "windows/KFWindoidPart.h"

class IKRFile;
class QMDocument;
class TKFImagePart;
class TKFListPart;
class TKFStaticTextPart;
class TKRFileTypeList;
class TKRResourceFile;
struct KFListMessageRecord;

// Where the document's and its window's errors are raised from, and the lines they name.
constexpr const char* QMDocumentSourcePath = "quillmark/core/QMDocument";
enum : int32_t {
    QMDocumentLineNoAttributeImage0 = 577,
    QMDocumentLineNoAttributeImage1 = 581,
    QMDocumentLineNoAttributeImage2 = 585,
    QMDocumentLineNoAttributeImage3 = 589,
    QMDocumentLineNoAttributeImage4 = 593,
    QMDocumentLineNoWindow = 612,
    QMDocumentLineNoReadWriteFile = 666,
    QMDocumentLineNoReadOnlyFile = 672,
    QMDocumentLineNoSaveFile = 1284,
    QMDocumentLineNoSaveAsTypes = 1286,
    QMDocumentLineReadResource = 2403,
};

// The program's resources the window reads.
enum : int16_t {
    QMDocumentWindowID = 131,
    QMSaveAsTypesID = 200,
    QMLockImageID = 300,
    QMSizeUnitsID = 11000,
    QMLockQuestionIndex = 13,
};

// The window's parts: the plain numbers 1 to 9 and the lock image.
enum : int32_t {
    QMWindowSaveButton = 1,
    QMWindowRevertButton = 2,
    QMWindowTypeList = 3,
    QMWindowTypeFrame = 4,
    QMWindowResourceFrame = 5,
    QMWindowResourceList = 6,
    QMWindowTypeHeader = 7,
    QMWindowResourceHeader = 8,
    QMWindowTypeCount = 9,
};
constexpr uint32_t QMWindowLockImage = 0x4C636B49; // 'LckI'
// The scroll bars of the type list and of the resource list.
constexpr uint32_t QMWindowTypeBar = 0x54426172;     // 'TBar'
constexpr uint32_t QMWindowResourceBar = 0x52426172; // 'RBar'

// The status images of the resource rows and the images of the shown attributes.
enum : int16_t {
    QMStatusUnsavedImage = 14040,     // not open, unsaved bytes held
    QMStatusOpenImage = 14041,        // open in an editor, no unsaved changes
    QMStatusOpenChangedImage = 14042, // open with unsaved changes
};
// The attribute bits the rows show, their images and where each stands in a row.
struct QMAttributeColumn {
    uint32_t bit;
    int16_t image;
    int32_t offset;
};
constexpr QMAttributeColumn QMAttributeColumns[5] = {
    {QMAttributeSystemHeap, 15001, 26}, {QMAttributePreload, 15002, 35},
    {QMAttributePurgeable, 15003, 44},  {QMAttributeLocked, 15004, 53},
    {QMAttributeProtected, 15005, 62},
};

// Where a row's texts stand.
enum : int32_t {
    QMTypeRowTextLeft = 16,
    QMTypeRowCountLeft = 60,
    QMRowSizeRightInset = 2,
    QMResourceRowStatusWidth = 26,
    QMResourceRowIDRight = 166,
    QMResourceRowNameLeft = 172,
};
// The text face of an id, and of a type that has its own editor.
constexpr uint16_t QMEmphasisFace = 7;

// The changes the resource commands note on the document.
enum : int32_t {
    QMInfoChange = 23266,
    QMAddChange = 23267,
    QMClearChange = 23268,
    QMRewriteChange = 23269,
};

// The resource commands.
enum : int32_t {
    QMCutCommand = 1103,
    QMCopyCommand = 1104,
    QMPasteCommand = 1105,
    QMClearCommand = 1106,
    QMSelectAllCommand = 1110,
    QMDuplicateCommand = 1130,
    QMNewResourceCommand = 2001,
    QMResourceInfoCommand = 2002,
    QMRewriteCommand = 2003,
    QMExportStringsCommand = 23270,
    QMQuietCommand = 23271,
};

// One resource carried from one document to another (or within one): the process-wide
// scrap, not the system clipboard, holds these.
struct QMScrapEntry {
    uint32_t type = 0;
    int32_t id = 0;
    uint32_t attributes = 0; // without the changed bit
    bool named = false;
    TKRString255 name;
    std::shared_ptr<void> bytes; // KRFree'd; a block even for 0 bytes
    uint32_t size = 0;
};
using QMResourceScrap = std::vector<QMScrapEntry>;
// The scrap every document copies to and pastes from.
QMResourceScrap& QMGetResourceScrap();

// The resource files of every open document, in opening order.
uint32_t QMCountOpenDocumentFiles();
TKRResourceFile* QMGetOpenDocumentFile(uint32_t index);
// Appended (a list that cannot grow raises KRErrOutOfMemory); taken out again.
void QMAddOpenDocumentFile(TKRResourceFile* file);
void QMForgetOpenDocumentFile(TKRResourceFile* file);
// The lost-resource handler that looks a resource up in every open document's file;
// installed once, by the first document, and kept for the run.
void QMInstallDocumentResourceFinder();
bool QMIsDocumentResourceFinderInstalled();
// The types Save As offers ('FTYP' 200), read once; null before the first window read
// its part tree.
TKRFileTypeList* QMGetSaveAsTypes();
// The window placement's next position and column start as at the start of a run;
// tests run many in one process.
void QMResetDocumentWindowPlacement();
// Type nodes by their four characters: equal when byte for byte equal, else in order
// without regard to case.
int32_t QMCompareTypes(QMDatabase* first, QMDatabase* second, void* context);
// The size of a resource as its rows show it: bytes below 10240, else the kilobytes,
// megabytes or gigabytes followed by the unit of 'STR#' 11000 (items 2 to 4).
void QMFormatResourceSize(uint32_t size, TKRString& out);

class TQMWindow : public TKFWindoidPart, public QMDatabase {
public:
    static const char kClassName[];
    TQMWindow();
    // Its resource file leaves the open documents' list and is closed without writing
    // (only a save writes); the file, the images and the pending deletions go.
    ~TQMWindow() override;
    static void Create(TKRCountedPtr<TQMWindow>& out);
    const char* GetClassName() override;

    // ---- the part tree
    // The windoid's, then parts 1 to 9 and the lock image, the row images and, once
    // for the run, the Save-As types.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- opening and showing
    // Opens the file read-write, else read-only (asking first about a locked file),
    // fills the tree with every resource of the file and shows the window. Without a
    // file only the name is taken. A failure is alerted and raised again.
    void Open(IKRFile* file, const TKRString& name);
    // The lock image, the types sorted, the lists, the count, the size and the place.
    void ShowDocument();
    // The selected row of the type list shown in the resource list.
    void UpdateShownType();
    // The type row shown anew, its resource rows made again.
    void ShowType(int32_t typeIndex);

    // ---- the root node
    using TKFWindoidPart::SetName;
    // The name is the window's too.
    void SetName(const TKRString* name) override;
    // Into the open file (no file: Save As); pending deletions first.
    KRErr Save(TKRResourceFile* file) override;
    KRErr SaveAs(intptr_t argument) override;
    // Pending deletions count as changes.
    bool IsModified(int32_t kind) override;

    // ---- the responder side
    using TKFWindoidPart::HandleMessage;
    // Parts 1, 2 and 3 changing, 'CDBE', the lists' 'list' messages; 60 is taken.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // 3 and 13 open the selected resources, 8 and 27 clear them.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // Whether the window decides the command's state, and the state it gives.
    bool GetCommandState(int32_t command, bool& enabled);

    // ---- the resource commands (the document's)
    void NewResource();
    // Null when it could not be added (alerted).
    QMResourceDatabase* AddResource(uint32_t type, int32_t id, uint32_t attributes, uint32_t size,
                                    const TKRString* name, void* bytes, bool select);
    void Copy(QMResourceScrap& scrap);
    void Paste(const QMResourceScrap& scrap);
    void Clear();
    void ResourceInfo();
    void Duplicate();
    void Rewrite();
    // Each selected resource in its editor, the mode from the modifier keys.
    void OpenSelected();
    KRErr OpenResource(QMResourceDatabase* node, int32_t mode);
    // The mode Control (textual) and Alt (hex) give now.
    static int32_t ModeFromModifiers();

    // ---- the rows
    void DrawTypeRow(const KFListMessageRecord& record);
    void DrawResourceRow(const KFListMessageRecord& record);

    // ---- state
    QMDocument* GetDocument();
    IKRFile* GetFile() const { return fFile.Get(); }
    TKRResourceFile* GetResourceFile() const { return fResourceFile; }
    bool IsReadOnly() const { return fReadOnly != 0; }
    int32_t GetShownType() const { return fShownType; }
    uint32_t CountPendingDeletions() const { return fPendingDeletions.GetCount(); }
    TKFListPart* GetTypeList() const { return fTypeList.Get(); }
    TKFListPart* GetResourceList() const { return fResourceList.Get(); }
    TKFLeafPart* GetPart(int32_t id) const;
    TKFImagePart* GetLockImage() const { return fLockImage.Get(); }
    QMDatabase* GetTypeNode(int32_t index);
    QMDatabase* GetShownTypeNode() { return GetTypeNode(fShownType); }
    QMResourceDatabase* GetShownResource(int32_t row);
    bool IsTypeListFocused();
    bool IsResourceListFocused();
    // The selected resources of the shown type, in row order.
    std::vector<QMResourceDatabase*> SelectedResources();

private:
    struct PendingDeletion {
        uint32_t type;
        int32_t fileID;
    };

    void OpenResourceFile(IKRFile* file);
    void FillTree();
    // Placed as the next document window, grown by as much of the growth as the
    // desktop's content area has room for below it.
    void Place(int32_t growth);
    void GrowWithinDesktop(int32_t growth);
    void UpdateTypeCount();
    void RedrawLists();
    void EditorClosed(QMEditor* editor);
    void SelectResourceRow(QMResourceDatabase* node);
    void SetTypeRows();
    void SetResourceRows();
    // The first free id of the type from start, or start when it is free.
    int32_t FreeIDIn(QMDatabase* type, int32_t start);
    QMDatabase* FindTypeNode(uint32_t type, int32_t* index);
    // Writes the pending deletions into the map; the list is empty afterwards.
    void ApplyPendingDeletions();
    void NoteDocumentChange(int32_t change);

    TKRCountedPtr<IKRFile> fFile;
    TKRResourceFile* fResourceFile;
    uint8_t fReadOnly;
    TKRValueArray<PendingDeletion> fPendingDeletions;
    int32_t fShownType;
    TKRCountedPtr<TKFLeafPart> fParts[10];
    TKRCountedPtr<TKFListPart> fTypeList;
    TKRCountedPtr<TKFListPart> fResourceList;
    TKRCountedPtr<TKFImagePart> fLockImage;
    TKRUIImageDisplay fStatusImages[3];
    std::unique_ptr<TKRUIImageDisplay> fAttributeImages[5];
};
