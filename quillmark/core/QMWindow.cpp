/*
 * Runs a document window from opening its file to carrying out its commands. Open gets a resource
 * file, turns its types and resources into a two-level tree whose root is the window itself, and
 * then shows and places the window. The two lists keep no data of their own: a row number is the
 * index of a child in the tree, so changes to the tree and to the rows have to go together.
 * fShownType ties the lists to each other, as it is the row of the type whose resources are
 * listed. Messages, keys and menu commands act on the selected rows, with GetCommandState deciding
 * what is allowed. The open files, the scrap, the Save As types and the next window position are
 * shared by all windows.
 */
#include "core/QMWindow.h"

#include <algorithm>

#include "KREvent.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileInfo.h"
#include "KRFileTypeList.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "lists/KFListPart.h"
#include "lists/KFScrollbarPart.h"
#include "menus/KFMenuAction.h"
#include "parts/KFImagePart.h"
#include "windows/KFAlert.h"
#include "windows/KFDesktopWindow.h"

namespace {

// ---- what every document shares

TKRArray<TKRResourceFile*>& OpenFiles()
{
    // Built at the first call, so it can be used at any point of the start-up. Callers get the
    // list itself, not a copy, and change it in place.
    static TKRArray<TKRResourceFile*> files;
    return files;
}

// Finds a resource no file of the chain has in the files of the open documents.
class TDocumentResourceFinder : public TKRLostResourceHandler {
public:
    // Asks the files in the order they were opened, so when two documents hold the same type and
    // id, the one opened first answers. A file that reports success but gives no handle counts as
    // a miss. The handle is null again when nothing was found, whatever the last attempt left in
    // it.
    KRErr FindLostResource(uint32_t type, int16_t id, TKRResourceHandle*& handle,
                           bool loadData) override
    {
        handle = nullptr;
        TKRArray<TKRResourceFile*>& files = OpenFiles();
        for (uint32_t i = 0; i < files.GetCount(); ++i)
            if (files[i]->GetResourceHere(type, id, handle, loadData) == KRNoErr && handle)
                return KRNoErr;
        handle = nullptr;
        return KRErrResourceNotFound;
    }
};

TDocumentResourceFinder* gFinder = nullptr;
std::unique_ptr<TKRFileTypeList> gSaveAsTypes;

// ---- the placement of a new document window, kept for the whole run

constexpr TKRPoint kPlacementStart(20, 80);
constexpr int32_t kFirstColumn = 50;
constexpr int32_t kColumnStep = 30;
constexpr TKRPoint kPlacementStep(15, 30);
constexpr int32_t kRightMargin = 350;
constexpr int32_t kColumnMargin = 380;

// The position is where the next window goes. The column is the x at which the next column will
// start, not the x of the current one.
TKRPoint gNextPosition = kPlacementStart;
int32_t gNextColumn = kFirstColumn;

// Goes back to the top, one column further right. From the start values the first call gives (50,
// 80) and leaves 80 as the next column, so the second gives (80, 80).
void NewColumn()
{
    gNextPosition = TKRPoint(gNextColumn, kPlacementStart.y);
    gNextColumn += kColumnStep;
}

// The characters the window takes from the keys.
constexpr int16_t kEnterCharacter = 3;
constexpr int16_t kBackspaceCharacter = 8;
constexpr int16_t kReturnCharacter = 13;
constexpr int16_t kEscapeCharacter = 27;

// The message the window takes without doing anything.
constexpr uint32_t kIgnoredMessage = 60;

// Goes by the same index as QMAttributeColumns and fAttributeImages: entry i is the line reported
// when image i cannot be made.
const int32_t kAttributeLines[5] = {
    QMDocumentLineNoAttributeImage0, QMDocumentLineNoAttributeImage1,
    QMDocumentLineNoAttributeImage2, QMDocumentLineNoAttributeImage3,
    QMDocumentLineNoAttributeImage4};

// The alert of a failed opening, in the words the program has always used.
void AlertOpenFailure(KRErr code)
{
    TKRDynamicString text("Could not continue because an error of type ");
    TKRDynamicString number;
    number.SetInteger(code);
    text.Append(number);
    text.Append(TKRDynamicString(" occured."));
    KFShowAlert(text);
}

} // namespace

int32_t QMCompareTypes(QMDatabase* first, QMDatabase* second, void*)
{
    TKRDynamicString a, b;
    a.SetNumberOrCode(first->GetKey(), true);
    b.SetNumberOrCode(second->GetKey(), true);
    if (a == b)
        return 0;
    // Without regard to case; the first comes first unless it is greater.
    return a > b ? -1 : 1;
}

QMResourceScrap& QMGetResourceScrap()
{
    static QMResourceScrap scrap;
    return scrap;
}

uint32_t QMCountOpenDocumentFiles() { return OpenFiles().GetCount(); }

// Throws when the list cannot grow. The file is then not listed and still belongs to the caller,
// who has to delete it.
void QMAddOpenDocumentFile(TKRResourceFile* file)
{
    if (!OpenFiles().Append(file))
        KR_THROW(KRErrOutOfMemory);
}

// Takes the file out of the list without deleting it. The others keep their order, which is also
// the order of the resource search. A file that is not listed is ignored.
void QMForgetOpenDocumentFile(TKRResourceFile* file)
{
    TKRArray<TKRResourceFile*>& files = OpenFiles();
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        if (files[i] == file) {
            files.RemoveElements(i, 1);
            return;
        }
    }
}

TKRResourceFile* QMGetOpenDocumentFile(uint32_t index)
{
    return index < OpenFiles().GetCount() ? OpenFiles()[index] : nullptr;
}

void QMInstallDocumentResourceFinder()
{
    // Once a finder exists, later calls do nothing, even if another handler has taken its place
    // since. QMIsDocumentResourceFinderInstalled tells the two cases apart by comparing the
    // handler as well.
    if (gFinder)
        return;
    gFinder = new TDocumentResourceFinder;
    gKRLostResourceHandler = gFinder;
}

bool QMIsDocumentResourceFinderInstalled() { return gFinder && gKRLostResourceHandler == gFinder; }

TKRFileTypeList* QMGetSaveAsTypes() { return gSaveAsTypes.get(); }

void QMResetDocumentWindowPlacement()
{
    gNextPosition = kPlacementStart;
    gNextColumn = kFirstColumn;
}

// ---- construction

const char TQMWindow::kClassName[] = "TQMWindow";

// A shown type of -1 stands for no type. GetTypeNode answers null for it, so the window can be
// asked for its shown type before anything is selected.
TQMWindow::TQMWindow()
    : TKFWindoidPart(KFWindoidKindDocument), QMDatabase(QMRootNodeKey), fResourceFile(nullptr),
      fReadOnly(0), fShownType(-1)
{
}

TQMWindow::~TQMWindow()
{
    if (fResourceFile) {
        // The file must leave the shared list before it is deleted, or the next search for a lost
        // resource would call a dead object.
        QMForgetOpenDocumentFile(fResourceFile);
        // Only a save writes: what a failed save left in the map never reaches the file.
        fResourceFile->SetWriteOnClose(false);
        delete fResourceFile;
        fResourceFile = nullptr;
    }
    // The file is let go only after the resource-file object that was opened on it is gone.
    fFile = nullptr;
}

void TQMWindow::Create(TKRCountedPtr<TQMWindow>& out)
{
    TKRCountedPtrOut<TQMWindow>(&out).AdoptNew(new TQMWindow);
}

const char* TQMWindow::GetClassName() { return kClassName; }

// Null when the window has no owner or its owner is not a QMDocument, so callers check the result.
QMDocument* TQMWindow::GetDocument() { return dynamic_cast<QMDocument*>(GetOwner()); }

TKFLeafPart* TQMWindow::GetPart(int32_t id) const
{
    // Slot 0 is unused, so that a part's id is its index. The lock image and the scroll bars have
    // ids outside 1 to 9 and cannot be had from here.
    return id >= 1 && id <= 9 ? fParts[id].Get() : nullptr;
}

// Finds the parts after the base class has read them. A part that is absent or of another class
// leaves a null pointer, which is why the other methods test their lists and images before use.
void TQMWindow::ReadSubParts(TKRiostream& stream)
{
    TKFWindoidPart::ReadSubParts(stream);
    fShownType = -1;
    for (int32_t id = 1; id <= 9; ++id)
        fParts[id] = FindPartByIDPtr(id, nullptr);
    fTypeList = dynamic_cast<TKFListPart*>(fParts[QMWindowTypeList].Get());
    fResourceList = dynamic_cast<TKFListPart*>(fParts[QMWindowResourceList].Get());
    fLockImage = dynamic_cast<TKFImagePart*>(
        FindPartByIDPtr(static_cast<int32_t>(QMWindowLockImage), nullptr));
    // The frames' ids are plain numbers, which a bar's binding cannot name: each bar is
    // bound to its frame here, the frame to its bar by the bar's id in the record.
    const struct {
        uint32_t bar;
        int32_t frame;
    } bars[] = {{QMWindowTypeBar, QMWindowTypeFrame}, {QMWindowResourceBar, QMWindowResourceFrame}};
    for (const auto& b : bars)
        if (auto* bar = dynamic_cast<TKFScrollbarPart*>(
                FindPartByIDPtr(static_cast<int32_t>(b.bar), nullptr)))
            if (fParts[b.frame])
                bar->AddProceduralMember(fParts[b.frame].Get());
    // The order fixes what an index into fStatusImages means: 0 is open with changes, 1 is unsaved
    // and not open, 2 is open without changes.
    const int16_t status[3] = {QMStatusOpenChangedImage, QMStatusUnsavedImage, QMStatusOpenImage};
    for (int32_t i = 0; i < 3; ++i)
        fStatusImages[i].SetImageID(status[i], KRNoTintIndex, 1.0f, 1.0f);
    for (int32_t i = 0; i < 5; ++i) {
        // An image made by an earlier reading of the parts is kept.
        if (fAttributeImages[i])
            continue;
        fAttributeImages[i].reset(new TKRUIImageDisplay);
        if (!fAttributeImages[i])
            KRThrow(KRErrBadParameter, QMDocumentSourcePath, kAttributeLines[i]);
        fAttributeImages[i]->SetImageID(QMAttributeColumns[i].image, KRNoTintIndex, 1.0f, 1.0f);
    }
    // Shared by all windows, so only the first window to get here loads it.
    if (!gSaveAsTypes) {
        gSaveAsTypes.reset(new TKRFileTypeList);
        KRLoadFileTypeResource(QMSaveAsTypesID, *gSaveAsTypes);
    }
    // Closing the window closes its document, after the save question.
    SetClosesDocument(true);
}

// ---- opening

void TQMWindow::OpenResourceFile(IKRFile* file)
{
    // Set only when the user chose to unlock the file. It decides below whether a read-only
    // opening comes as a surprise that needs an alert.
    bool unlocked = false;
    TKRFileInfo info;
    if (file->ReadInfo(info) == KRNoErr && info.isReadOnly) {
        TKRDynamicString name;
        file->GetName(name);
        const TKRDynamicString none;
        // Only the answer 0 unlocks the file. After any other answer the file keeps its lock, but
        // the opening for writing is still tried.
        if (KFShowAlertWithParams(KFAlertStringList, QMLockQuestionIndex, name, none, none,
                                  nullptr) == 0) {
            info.isReadOnly = false;
            file->SetInfo(info);
            unlocked = true;
        }
    }
    TKRSaveResourceFile savedFile;
    TKRResourceFile* opened = new TKRResourceFile(file, true, false);
    if (!opened)
        KRThrow(KRErrBadParameter, QMDocumentSourcePath, QMDocumentLineNoReadWriteFile);
    // The constructor does not report a failure by itself; the object has to be asked. The failed
    // object is deleted before the second one is opened on the same file.
    if (opened->GetOpenError() != KRNoErr) {
        delete opened;
        opened = new TKRResourceFile(file, false, false);
        if (!opened)
            KRThrow(KRErrBadParameter, QMDocumentSourcePath, QMDocumentLineNoReadOnlyFile);
        if (opened->GetOpenError() != KRNoErr) {
            delete opened;
            throw TKRException(KRErrFailed);
        }
        fReadOnly = 1;
        // Someone who left the file locked expects a read-only document. Only the one who asked
        // for the unlocking and did not get it is told.
        if (unlocked)
            KFShowAlert(
                TKRDynamicString("This file is locked you will not be able to save any changes!"));
    }
    // fResourceFile is not set yet, so the destructor would not delete the file if the list cannot
    // take it. It is set only after the file is listed, which lets the destructor always undo
    // both.
    try {
        QMAddOpenDocumentFile(opened);
    } catch (const TKRException&) {
        delete opened;
        throw;
    }
    fResourceFile = opened;
}

// Makes one node per type and below it one per resource. Types and resources are counted from 1 in
// the file, unlike the children of the tree. The resources are asked for without their data; the
// nodes get only id, attributes, size and name.
void TQMWindow::FillTree()
{
    const uint32_t typeCount = fResourceFile->CountTypes();
    for (uint32_t t = 1; t <= typeCount; ++t) {
        uint32_t type = 0;
        KRErr err = fResourceFile->GetIndexedType(type, t);
        if (err != KRNoErr)
            KRThrow(err, QMDocumentSourcePath, QMDocumentLineReadResource);
        // Held here until the root has taken it, so an exception halfway through a type frees the
        // node.
        std::unique_ptr<QMDatabase> typeNode(new QMDatabase(type));
        const uint32_t count = fResourceFile->CountResources(type);
        // The sizes of the whole type at once: a read per resource would cost more than
        // everything else the opening does.
        std::vector<uint32_t> sizes(count);
        if (count > 0) {
            err = fResourceFile->GetDataSizes(type, sizes.data(), count);
            if (err != KRNoErr)
                KRThrow(err, QMDocumentSourcePath, QMDocumentLineReadResource);
        }
        for (uint32_t r = 1; r <= count; ++r) {
            TKRResourceHandle* handle = nullptr;
            err = fResourceFile->GetIndexedResource(type, r, handle, false);
            if (err != KRNoErr || !handle)
                KRThrow(err != KRNoErr ? err : KRErrResourceNotFound, QMDocumentSourcePath,
                        QMDocumentLineReadResource);
            TKRHeldResource held(handle);
            uint32_t attributes = 0;
            fResourceFile->GetAttributes(handle, attributes);
            const TKRString255& name = handle->GetName();
            // The sizes are in the file's own order, so resource r belongs to sizes[r - 1]: the
            // first resource has sizes[0]. The sorting by id must therefore wait until all nodes
            // of the type are made.
            QMResourceDatabase* node = new QMResourceDatabase(
                type, handle->GetId(), handle->GetId(), attributes, sizes[r - 1], nullptr,
                name.IsEmpty() ? nullptr : &name, true);
            // A node that was not taken has no other owner and is deleted before the throw.
            if (!typeNode->AddChild(node)) {
                delete node;
                KR_THROW(KRErrOutOfMemory);
            }
        }
        typeNode->SortChildren(QMCompareByID);
        if (!QMDatabase::AddChild(typeNode.get()))
            KR_THROW(KRErrOutOfMemory);
        // The root owns the node from here on. Without the release it would be deleted while still
        // in the tree.
        typeNode.release();
    }
}

void TQMWindow::Open(IKRFile* file, const TKRString& name)
{
    fFile = file;
    if (file) {
        try {
            OpenResourceFile(file);
        } catch (const TKRException& e) {
            AlertOpenFailure(e.GetCode());
            throw;
        }
    }
    // The name is set and the tree filled before the window is shown, because ShowDocument sorts
    // and counts the nodes and makes the rows from them.
    SetName(&name);
    if (fResourceFile)
        FillTree();
    ShowDocument();
}

// ---- showing

void TQMWindow::ShowDocument()
{
    if (fReadOnly && fLockImage)
        fLockImage->SetImageID(QMLockImageID);
    // Sorting comes before the rows are made and the first one is selected, since the row number
    // chosen here has to mean the same type afterwards.
    if (QMDatabase::GetChildCount() > 0)
        SortChildren(QMCompareTypes);
    SetTypeRows();
    if (fTypeList && fTypeList->GetCellCount() > 0)
        fTypeList->SelectCell(0, true, false);
    UpdateTypeCount();
    // Called directly to fill the resource list from the selection just made. In a file without
    // types nothing is selected and the resource list stays empty.
    UpdateShownType();
    if (fTypeList) {
        SetFirstResponderPart(fTypeList->AsResponder());
        KFSetFirstResponder(fTypeList->AsResponder());
    }
    // The growth is what the type list lacks to show every row. With 20 rows of 16 and a frame 200
    // high, the rows need 320 and the window asks for 120 more; if they fit, it stays 0.
    int32_t growth = 0;
    if (fTypeList && fParts[QMWindowTypeFrame]) {
        TKRRect frame;
        fParts[QMWindowTypeFrame]->GetLocalBounds(frame);
        const int32_t rows = fTypeList->GetCellHeight() * fTypeList->GetCellCount();
        const int32_t frameHeight = frame.bottom - frame.top;
        if (rows > frameHeight)
            growth = rows - frameHeight;
    }
    Place(growth);
}

void TQMWindow::GrowWithinDesktop(int32_t growth)
{
    // A file of a hundred types would run the window off the screen; the type list
    // scrolls instead.
    if (TKFDesktopWindow* desktop = KFGetDesktopWindow()) {
        TKRRect area;
        desktop->GetWorkArea(area);
        // Both rectangles are taken to screen coordinates before their bottoms are compared. With
        // the work area ending at 1000 and the window at 900, a growth of 120 is cut to 100. A
        // window that already reaches below the area gives a negative number and keeps its size.
        desktop->LocalToScreenRect(area);
        TKRRect bounds;
        GetLocalBounds(bounds);
        LocalToScreenRect(bounds);
        growth = std::min(growth, area.bottom - bounds.bottom);
    }
    if (growth <= 0)
        return;
    const TKRPoint size = GetPlatformSize();
    SetPlatformSize(TKRPoint(size.x, size.y + growth));
}

void TQMWindow::Place(int32_t growth)
{
    // The framework places a window when it is first shown; this place must stay.
    if (!IsFirstShowPrepared()) {
        PrepareFirstShow();
        SetFirstShowPrepared(true);
    }
    MovePlatformTo(gNextPosition);
    // Must follow the move, because the room below the window depends on where it stands.
    GrowWithinDesktop(growth);
    TKRRect bounds;
    GetClientRect(bounds);
    TKRRect monitor(0, 0, 0, 0);
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    if (desktop)
        desktop->GetBestScreenRect(monitor, TKRPoint(bounds.right, bounds.bottom));
    // Also the case without a desktop, since the rectangle then keeps its empty start value. The
    // other branch can therefore use the desktop without testing it.
    if (monitor.IsEmpty()) {
        NewColumn();
        MovePlatformTo(gNextPosition);
        Show(true, true);
    } else {
        Show(true, true);
        // The next place is counted from where the window really stands after being shown, not
        // from where it was asked to go.
        gNextPosition = GetPlatformOrigin();
        TKRRect area;
        desktop->GetWorkArea(area);
        // In a work area with its right edge at 1920, a window standing beyond x 1570 sends the
        // next one to a new column, and a column start beyond 1540 goes back to 50.
        if (gNextPosition.x > area.right - kRightMargin)
            NewColumn();
        if (gNextColumn > area.right - kColumnMargin)
            gNextColumn = kFirstColumn;
    }
    // Applies after a new column too. A window shown at (20, 80) puts the next one at (35, 110); a
    // fresh column at (50, 80) gives (65, 110).
    gNextPosition =
        TKRPoint(gNextPosition.x + kPlacementStep.x, gNextPosition.y + kPlacementStep.y);
}

void TQMWindow::UpdateTypeCount()
{
    auto* count = dynamic_cast<TKFStaticTextPart*>(fParts[QMWindowTypeCount].Get());
    if (!count)
        return;
    TKRDynamicString text;
    text.SetInteger(static_cast<int32_t>(QMDatabase::GetChildCount()));
    count->SetTitle(text);
}

// The rows are only places to draw in: their number has to match the number of types, and their
// contents come from the tree when they are drawn. Making them anew also drops the selection, so
// callers select again.
void TQMWindow::SetTypeRows()
{
    if (!fTypeList)
        return;
    fTypeList->RemoveCells(0, -1, false);
    const int32_t count = static_cast<int32_t>(QMDatabase::GetChildCount());
    if (count > 0 && fTypeList->InsertCells(0, count, false) != KRNoErr)
        KR_THROW(KRErrOutOfMemory);
    fTypeList->Invalidate();
}

void TQMWindow::SetResourceRows()
{
    if (!fResourceList)
        return;
    fResourceList->RemoveCells(0, -1, false);
    QMDatabase* type = GetShownTypeNode();
    // Without a shown type the count is 0 and the list is left empty.
    const int32_t count = type ? static_cast<int32_t>(type->GetChildCount()) : 0;
    if (count > 0 && fResourceList->InsertCells(0, count, false) != KRNoErr)
        KR_THROW(KRErrOutOfMemory);
    fResourceList->Invalidate();
}

// Follows the selection of the type list. It compares row numbers, not types, so it does nothing
// when another type has moved into the row already shown; ShowType is the way to rebuild the
// resource rows in that case.
void TQMWindow::UpdateShownType()
{
    if (!fTypeList)
        return;
    int32_t row = 0;
    if (!fTypeList->FindNextSelected(row)) {
        if (fShownType != -1) {
            fShownType = -1;
            if (fResourceList)
                fResourceList->RemoveCells(0, -1, true);
        }
        return;
    }
    if (row == fShownType)
        return;
    fShownType = row;
    SetResourceRows();
}

void TQMWindow::ShowType(int32_t typeIndex)
{
    if (!fTypeList || !GetTypeNode(typeIndex))
        return;
    // The old selection goes first, so that just one type is selected. fShownType is then set
    // without a comparison, and the resource rows are made again even for the same row.
    fTypeList->SetAllSelected(false, true);
    fTypeList->SelectCell(typeIndex, true, true);
    fShownType = typeIndex;
    SetResourceRows();
}

void TQMWindow::RedrawLists()
{
    if (fTypeList)
        fTypeList->Invalidate();
    if (fResourceList)
        fResourceList->Invalidate();
}

// ---- the tree

QMDatabase* TQMWindow::GetTypeNode(int32_t index)
{
    return index >= 0 ? QMDatabase::GetChild(static_cast<uint32_t>(index)) : nullptr;
}

QMResourceDatabase* TQMWindow::GetShownResource(int32_t row)
{
    QMDatabase* type = GetShownTypeNode();
    if (!type || row < 0)
        return nullptr;
    // The cast is unchecked. It relies on the children of a type node being QMResourceDatabase
    // nodes, as FillTree makes them.
    return static_cast<QMResourceDatabase*>(type->GetChild(static_cast<uint32_t>(row)));
}

// The index found is also the type's row in the type list. It may be null when only the node is
// wanted, and is set to -1 when the type is not in the tree.
QMDatabase* TQMWindow::FindTypeNode(uint32_t type, int32_t* index)
{
    for (uint32_t i = 0; i < QMDatabase::GetChildCount(); ++i) {
        if (QMDatabase::GetChild(i)->GetKey() == type) {
            if (index)
                *index = static_cast<int32_t>(i);
            return QMDatabase::GetChild(i);
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

std::vector<QMResourceDatabase*> TQMWindow::SelectedResources()
{
    std::vector<QMResourceDatabase*> selected;
    if (!fResourceList || !GetShownTypeNode())
        return selected;
    // FindNextSelected starts at the given row and puts the row it finds back into it, so the step
    // moves past the last hit. With rows 2 and 5 selected, the search starts at 0, then at 3, then
    // at 6.
    for (int32_t row = 0; fResourceList->FindNextSelected(row); ++row)
        if (QMResourceDatabase* node = GetShownResource(row))
            selected.push_back(node);
    return selected;
}

void TQMWindow::SelectResourceRow(QMResourceDatabase* node)
{
    QMDatabase* type = GetShownTypeNode();
    uint32_t row = 0;
    // Does nothing for a node of another type than the shown one, because it has no row.
    if (fResourceList && type && type->IndexOfChild(node, row))
        fResourceList->SelectCell(static_cast<int32_t>(row), true, true);
}

bool TQMWindow::IsTypeListFocused()
{
    return fTypeList && KFGetFirstResponderPtr() == fTypeList->AsResponder();
}

bool TQMWindow::IsResourceListFocused()
{
    return fResourceList && KFGetFirstResponderPtr() == fResourceList->AsResponder();
}

// ---- the root node

void TQMWindow::SetName(const TKRString* name)
{
    QMDatabase::SetName(name);
    // A null name goes to the node only; the window keeps the title it has.
    if (name)
        TKFWindoidPart::SetName(*name);
}

bool TQMWindow::IsModified(int32_t kind)
{
    return fPendingDeletions.GetCount() > 0 || QMDatabase::IsModified(kind);
}

void TQMWindow::NoteDocumentChange(int32_t change)
{
    if (QMDocument* document = GetDocument())
        document->NoteChange(change);
}

// ---- messages and keys

uint8_t TQMWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender) {
        // Sends a button's command as a deferred menu action instead of running it inside the
        // button's own message. Revert is asked of the document because GetCommandState does not
        // decide it and would leave it disabled.
        auto post = [this](int32_t command) {
            TKFApplication* application = KFGetApplication();
            bool enabled = false;
            if (command == KFRevertCommand) {
                QMDocument* document = GetDocument();
                enabled = document && document->GetChangeCount() != 0;
            } else {
                GetCommandState(command, enabled);
            }
            if (enabled && application)
                application->PostDeferredEvent(new TKFMenuAction(command, AsResponder()));
        };
        if (fParts[QMWindowSaveButton] && sender == fParts[QMWindowSaveButton]->AsResponder()) {
            post(KFSaveCommand);
            return 1;
        }
        if (fParts[QMWindowRevertButton] && sender == fParts[QMWindowRevertButton]->AsResponder()) {
            post(KFRevertCommand);
            return 1;
        }
        if (fTypeList && sender == fTypeList->AsResponder()) {
            UpdateShownType();
            return 1;
        }
    }
    // What data holds depends on the code: the closed editor here, a list record below.
    if (code == QMEditorClosedMessage) {
        EditorClosed(reinterpret_cast<QMEditor*>(data));
        return 1;
    }
    if (code == KFPartMessageList && data) {
        const KFListMessageRecord& record = *reinterpret_cast<KFListMessageRecord*>(data);
        const bool draw = record.kind == KFListDrawCell || record.kind == KFListDrawSelection;
        // Messages of the two lists are taken even when nothing is done with them, so they do not
        // reach the base class.
        if (record.partID == QMWindowTypeList) {
            if (draw)
                DrawTypeRow(record);
            return 1;
        }
        if (record.partID == QMWindowResourceList) {
            if (draw)
                DrawResourceRow(record);
            else if (record.kind == KFListCellDoubleClicked)
                if (QMResourceDatabase* node = GetShownResource(record.cell))
                    OpenResource(node, ModeFromModifiers());
            return 1;
        }
    }
    if (code == kIgnoredMessage)
        return 1;
    return TKFWindoidPart::HandleMessage(code, sender, data);
}

bool TQMWindow::HandleCommandKey(TKRPlatformEvent* event)
{
    // A missing event is read as character 0 and goes to the base class.
    switch (event ? event->character : 0) {
    case kEnterCharacter:
    case kReturnCharacter:
        OpenSelected();
        return true;
    case kBackspaceCharacter:
    case kEscapeCharacter: {
        bool enabled = true;
        // Clear is held back only when its state is decided and refuses, as in a read-only file
        // with the resource list focused. When the focus is elsewhere the state is undecided and
        // Clear is called.
        if (!GetCommandState(QMClearCommand, enabled) || enabled)
            Clear();
        return true;
    }
    default:
        return TKFWindoidPart::HandleCommandKey(event);
    }
}

int32_t TQMWindow::ModeFromModifiers()
{
    const KRModifierState state = KRInputModifierState();
    // Control is tested first, so with both keys held the textual editor wins.
    if (state.control)
        return QMOpenWithTextualEditor;
    if (state.alt)
        return QMOpenWithHexEditor;
    return QMOpenWithOwnEditor;
}

void TQMWindow::OpenSelected()
{
    if (!IsResourceListFocused() || fShownType < 0)
        return;
    // The mode is read once and the selected nodes are collected before the first editor opens, so
    // every resource opens the same way, whatever the openings do to the keys or the selection.
    const int32_t mode = ModeFromModifiers();
    for (QMResourceDatabase* node : SelectedResources())
        OpenResource(node, mode);
}

KRErr TQMWindow::OpenResource(QMResourceDatabase* node, int32_t mode)
{
    const KRErr err = node ? node->OpenEditor(GetDocument(), fResourceFile, mode) : KRNoErr;
    // Redrawn after a failure too. A null node opens nothing and is no error.
    if (fResourceList)
        fResourceList->Invalidate();
    return err;
}

void TQMWindow::EditorClosed(QMEditor* editor)
{
    QMResourceDatabase* node = editor ? editor->GetNode() : nullptr;
    if (!node)
        return;
    int32_t typeIndex = -1;
    // The node's key is its type, which leads to its parent. A node no longer in the tree is left
    // alone.
    QMDatabase* type = FindTypeNode(node->GetKey(), &typeIndex);
    uint32_t row = 0;
    if (!type || !type->IndexOfChild(node, row))
        return;
    const bool shown = typeIndex == fShownType && fResourceList;
    // Bytes held in memory or a place in the file are each enough to keep the node.
    if (node->HoldsData() || node->IsInFile()) {
        if (shown)
            fResourceList->Invalidate();
    } else {
        // A new resource that was never saved and whose editor left no bytes: nothing of
        // it remains.
        type->RemoveChild(node);
        delete node;
        type->SortChildren(QMCompareByID);
        // The row was found before the node was removed. Taking out this one cell keeps the rows
        // and the remaining children in step without losing the other rows' selection.
        if (shown)
            fResourceList->RemoveCells(static_cast<int32_t>(row), 1, true);
    }
    if (fShownType >= 0 && fTypeList)
        fTypeList->Invalidate();
}

// ---- commands

bool TQMWindow::GetCommandState(int32_t command, bool& enabled)
{
    const bool resourcesFocused = IsResourceListFocused();
    int32_t first = -1, last = -1;
    if (fResourceList)
        fResourceList->GetSelectionRange(first, last);
    const bool selection = first >= 0;
    int32_t typeFirst = -1, typeLast = -1;
    if (fTypeList)
        fTypeList->GetSelectionRange(typeFirst, typeLast);
    switch (command) {
    case QMCopyCommand:
        enabled = resourcesFocused && selection;
        return true;
    case QMSelectAllCommand:
        enabled = resourcesFocused;
        return true;
    case KFSaveCommand:
        enabled = !fReadOnly && IsModified(0);
        return true;
    case QMPasteCommand:
        if (!resourcesFocused)
            return false;
        enabled = !fReadOnly && !QMGetResourceScrap().empty();
        return true;
    case QMCutCommand:
    case QMClearCommand:
    case QMDuplicateCommand:
        if (!resourcesFocused)
            return false;
        enabled = !fReadOnly && selection;
        return true;
    case QMResourceInfoCommand:
        if (!resourcesFocused)
            return false;
        enabled = selection;
        return true;
    case QMNewResourceCommand:
        enabled = !fReadOnly;
        return true;
    // The one command that also works from the type list, where a selected type is enough.
    case QMRewriteCommand:
        enabled = (IsTypeListFocused() && typeFirst >= 0) || (resourcesFocused && selection);
        return true;
    case QMExportStringsCommand:
    case QMQuietCommand:
        enabled = true;
        return true;
    default:
        return false;
    }
}

void TQMWindow::DoUpdateCommands()
{
    // The base class goes first, so that the states decided here are the ones that stay.
    TKFWindoidPart::DoUpdateCommands();
    const int32_t commands[] = {QMCopyCommand,      QMSelectAllCommand,     KFSaveCommand,
                                QMPasteCommand,     QMCutCommand,           QMClearCommand,
                                QMDuplicateCommand, QMResourceInfoCommand,  QMNewResourceCommand,
                                QMRewriteCommand,   QMExportStringsCommand, QMQuietCommand};
    for (int32_t command : commands) {
        bool enabled = false;
        if (GetCommandState(command, enabled))
            KREnableCommand(command, enabled);
    }
}

bool TQMWindow::DoCommand(int32_t command)
{
    bool enabled = true;
    const bool decided = GetCommandState(command, enabled);
    // This first switch only sorts out the window's own commands. Others, saving among them, go to
    // the base class before the refusal below can stop them.
    switch (command) {
    case QMCutCommand:
    case QMCopyCommand:
    case QMPasteCommand:
    case QMClearCommand:
    case QMSelectAllCommand:
    case QMDuplicateCommand:
    case QMNewResourceCommand:
    case QMResourceInfoCommand:
    case QMRewriteCommand:
    case QMExportStringsCommand:
    case QMQuietCommand:
        break;
    default:
        return TKFWindoidPart::DoCommand(command);
    }
    // A command its state refuses does nothing, whoever sends it.
    if (decided && !enabled)
        return true;
    switch (command) {
    case QMCutCommand:
        // Copying has to come first, while the selected resources are still there.
        Copy(QMGetResourceScrap());
        Clear();
        break;
    case QMCopyCommand:
        Copy(QMGetResourceScrap());
        break;
    case QMPasteCommand:
        Paste(QMGetResourceScrap());
        break;
    case QMClearCommand:
        Clear();
        break;
    case QMSelectAllCommand:
        if (fResourceList)
            fResourceList->SetAllSelected(true, true);
        break;
    case QMDuplicateCommand:
        Duplicate();
        break;
    case QMNewResourceCommand:
        NewResource();
        break;
    case QMResourceInfoCommand:
        ResourceInfo();
        break;
    case QMRewriteCommand:
        Rewrite();
        break;
    case QMExportStringsCommand:
        if (QMDocument* document = GetDocument())
            document->ExportStrings();
        break;
    // QMQuietCommand ends here: it is always enabled and counts as handled, but has no effect.
    default:
        break;
    }
    return true;
}
