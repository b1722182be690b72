/*
 * Keeps a folder list, a file grid and a large preview in step for one group. RebuildView fills
 * the list and notes each row's folder in fRows; ShowSelectedFolder maps the selected row back
 * through fRows, rescans the folder, hands it to the grid and picks a file; LayoutView then fits
 * the columns. List changes and file selections both lead back to ShowSelectedFolder, so fShowing
 * keeps it from entering itself. ReadSubParts has to find the list before any of this can run. The
 * grid is made when first needed and dropped when no row is selected or the part disconnects.
 */
#include "browser/PresetPart.h"

#include <algorithm>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserGroup.h"
#include "browser/BrowserPart.h"
#include "core/KFCode.h"
#include "lists/KFHierarchicalListPart.h"
#include "parts/KFSchemeColor.h"
#include "windows/KFAlert.h"

namespace {

// The large preview: its anchor left of and above the title, the box from the anchor.
constexpr int32_t kAnchorLeft = 111;
constexpr int32_t kAnchorUp = 8;
constexpr int32_t kBoxLeft = 4;
constexpr int32_t kBoxTop = 2;
constexpr int32_t kBoxHeight = 64;
constexpr int32_t kSquareBoxWidth = 64;
constexpr int32_t kWideBoxWidth = 86;
constexpr uint32_t kPreviewFrameWidth = 4;

void SetText(TKFLeafPart* part, const TKRString& text)
{
    if (part)
        part->SetValue(&text, KFValueTypeString, false, false);
}

// The folder's layout, or its group's when it has none, as the grid draws it.
int32_t LayoutOf(TBrowserFolder* folder)
{
    if (!folder)
        return KFBrowserLayoutSquare;
    const int32_t layout = folder->GetPreviewLayout();
    if (layout != KFBrowserLayoutNotSet)
        return layout;
    return folder->GetGroup() ? folder->GetGroup()->GetDefaultPreviewLayout()
                              : KFBrowserLayoutSquare;
}

} // namespace

const char TPresetPart::kClassName[] = "TPresetPart";

TPresetPart::TPresetPart() : fLastFolder(nullptr), fInDialog(0), fShowing(0) {}

TPresetPart::~TPresetPart()
{
    fInfo = static_cast<TKFLeafPart*>(nullptr);
    fTitle = static_cast<TKFLeafPart*>(nullptr);
    fGrid = static_cast<TBrowserFolderGrid*>(nullptr);
    fList = static_cast<TKFHierarchicalListPart*>(nullptr);
}

void TPresetPart::Create(TKRCountedPtr<TPresetPart>& out)
{
    TKRCountedPtrOut<TPresetPart>(&out).AdoptNew(new TPresetPart);
}

KRErr TPresetPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IPresetPart)
        return TCommonBrowserPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is cast unchecked, so the caller must pass a TKRCountedPtr<TPresetPart>. It
    // receives the class itself, not a separate interface.
    KRAssignCountedRef<TPresetPart>(static_cast<TKRCountedPtr<TPresetPart>*>(slot)->GetCell(),
                                    this);
    return KRNoErr;
}

const char* TPresetPart::GetClassName() { return kClassName; }

// ---- the children

void TPresetPart::ReadSubParts(TKRiostream& stream)
{
    auto* list = dynamic_cast<TKFHierarchicalListPart*>(FindPartByIDPtr(KFPresetListID, nullptr));
    if (!list)
        KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
    fList = list;
    // Rows stay in the list, one at a time, and the group's row is not shown.
    fList->SetDragFlavor(0);
    fList->SetMultipleSelection(false);
    fList->SetShowRoot(false);
    // Unlike the list, these two may be missing: the code that uses them checks for null.
    fInfo = FindPartByIDPtr(KFPresetInfoID, nullptr);
    fTitle = FindPartByIDPtr(KFPresetTitleID, nullptr);
    if (fTitle) {
        TKRTextStyle style;
        fTitle->GetResolvedTextStyle(style);
        style.SetSize(KFPresetTitleSize);
        fTitle->AssignTextStyle(style);
    }
    // The base runs last, with fList already set, because RebuildView and ShowSelectedFolder throw
    // without it.
    TCommonBrowserPart::ReadSubParts(stream);
}

void TPresetPart::ShowFileTexts(TBrowserFile* file)
{
    // A click beside the files selects none: the texts go too.
    const TKRDynamicString none("");
    SetText(fTitle, file ? file->GetDisplayName() : none);
    SetText(fInfo, file ? file->GetComment() : none);
}

uint32_t TPresetPart::RowOf(TBrowserFolder* folder) const
{
    // rowFolders and rowIds run in parallel, so entry i of one belongs to entry i of the other. A
    // folder entered twice answers with its first row.
    for (uint32_t i = 0; i < fRows.rowFolders.GetCount(); ++i)
        if (fRows.rowFolders[i] == folder)
            return fRows.rowIds[i];
    return KFHierarchicalNoItem;
}

TBrowserFolder* TPresetPart::SelectedRowFolder(uint32_t& row)
{
    row = KFHierarchicalNoItem;
    const TKRArray<uint32_t>& selection = fList->GetSelection();
    // No selection and an empty row table both mean no folder, which is normal. A selected row
    // that fRows does not know, or knows without a folder, is an error and throws at the end.
    if (selection.GetCount() == 0 || fRows.rowIds.GetCount() == 0)
        return nullptr;
    row = selection[0];
    for (uint32_t i = 0; i < fRows.rowIds.GetCount(); ++i)
        if (fRows.rowIds[i] == row && fRows.rowFolders[i])
            return fRows.rowFolders[i];
    KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
}

void TPresetPart::DropGrid()
{
    if (!fGrid)
        return;
    // The local reference keeps the grid alive until it is closed. fGrid is cleared first, so
    // anything that calls back during the removal finds no grid.
    TKRCountedPtr<TBrowserFolderGrid> grid(fGrid);
    fGrid = static_cast<TBrowserFolderGrid*>(nullptr);
    grid->RemoveFromParent();
    grid->Close();
}

// ---- the view

void TPresetPart::RebuildView()
{
    if (!fList)
        KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
    fList->RemoveItem(0);
    // Reset before the early return below, so that no old row id stays tied to a folder of the
    // former group.
    fRows = TBrowserTreeContext();
    TBrowserGroup* group = GetGroup();
    if (!group)
        return;
    const TKRCountedPtrArray<TBrowserFolder>& folders = group->GetFolders();
    if (folders.GetCount() > 0) {
        // The group's row heads the folders' rows. It is inserted, not appended, so that
        // the list opens it with the row that show root (off) gives it; appended it
        // would start collapsed and shown, hiding every folder under a bare header.
        TKRClassArray<TKRString255> header;
        if (!header.Append(TKRString255(group->GetName())))
            KR_THROW(KRErrOutOfMemory);
        fRows.row = fList->InsertItem(header, true, false, KFHierarchicalNoItem);
        // The plain form inserts a root closed: it is opened for both.
        TKRArray<uint32_t> open;
        if (!open.Append(fRows.row))
            KR_THROW(KRErrOutOfMemory);
        fList->SetExpandedItems(open, 1);
        uint32_t previous = KFHierarchicalNoItem;
        for (uint32_t i = 0; i < folders.GetCount(); ++i) {
            if (!folders[i])
                continue;
            // The first folder is anchored on the group's row, each later one on the last row
            // made. With folders A, null, C, A goes by the group's row and C by A's. A folder that
            // yields no row leaves the anchor where it was.
            const bool first = previous == KFHierarchicalNoItem;
            const uint32_t row =
                folders[i]->AddOwnRow(&fRows, fList, first ? fRows.row : previous, first);
            if (row != KFHierarchicalNoItem)
                previous = row;
        }
        if (fRows.rowIds.GetCount() > 0) {
            // A rebuild makes new row ids, so the current folder is looked up again. The first row
            // stands in when it has none.
            const uint32_t current = RowOf(GetCurrentFolderPtr());
            fList->SelectRow(current != KFHierarchicalNoItem ? current : fRows.rowIds[0]);
        }
    } else if (fInDialog) {
        TKRDynamicString text;
        if (KRGetIndexedStringCurrent(text, KFBrowserStrings, KFBrowserStringNoFolders) != KRNoErr)
            text.SetCString("");
        KFShowAlert(text);
    }
    // Also needed when the group has no folders: no row is then found and the old grid is dropped.
    ShowSelectedFolder();
    LayoutView(false);
}

void TPresetPart::ShowSelectedFolder()
{
    if (!fList)
        KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
    // Selecting below sends the messages that would show the folder again.
    if (fShowing)
        return;
    // The destructor clears the flag on every way out, exceptions included. Left set, it would
    // make all later calls return at once and the view would stop following the list.
    struct Showing {
        uint8_t& flag;
        explicit Showing(uint8_t& f) : flag(f) { flag = 1; }
        ~Showing() { flag = 0; }
    } showing(fShowing);
    uint32_t row = KFHierarchicalNoItem;
    TBrowserFolder* folder = SelectedRowFolder(row);
    if (!folder) {
        DropGrid();
        return;
    }
    // Keeps the folder alive through the rescan and the selection messages below, whatever they do
    // to the rows.
    TKRCountedPtr<TBrowserFolder> held(folder);
    // A folder read from a list or a group block has no files until it is scanned.
    folder->RescanIfNeeded();
    if (folder->IsOnDisk()) {
        if (fGrid) {
            fGrid->SetFolder(folder, false);
        } else {
            TKRCountedPtr<TBrowserFolderGrid> grid;
            TBrowserFolderGrid::Create(folder, this, grid);
            if (!grid)
                KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
            grid->SetPartID(KFBrowserGridPartID);
            if (grid->IsSuspended()) {
                grid->SetSuspended(false);
                grid->StartLoading();
            }
            grid->SetDraggable(!fInDialog);
            TKFLeafPart* scroller = FindPartByIDPtr(KFPresetScrollerID, nullptr);
            if (!scroller)
                KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
            scroller->AddChildPart(grid->AsPart());
            TKRPoint size;
            scroller->GetSize(size);
            // The grid starts at the scroller's full size, and LayoutView divides that width into
            // columns.
            grid->SetBounds(TKRRect(0, 0, size.x, size.y), false, false);
            grid->SetMode(fInDialog ? KFBrowserGridInPresetDialog : KFBrowserGridInPresetPart);
            // Stored last, once the grid has its parent, bounds and mode. After a throw above,
            // fGrid is still null and the next call builds a new grid.
            fGrid = grid;
        }
        // The grid rescans a folder that asks for it, which makes its files anew, and
        // another folder's file is not one of those shown: either selection goes.
        if (TBrowserFile* selected = GetSelectedFilePtr()) {
            bool shown = false;
            for (uint32_t i = 0; i < folder->GetFiles().GetCount() && !shown; ++i)
                shown = folder->GetFiles()[i] == selected;
            if (!shown)
                SelectFileQuietly();
        }
        SelectFolder(folder);
        fList->SelectRow(row);
        // With no selection left, the first file that validates is taken: of an invalid file
        // followed by two valid ones, the second file. If none validates, no file is selected.
        if (folder->GetFiles().GetCount() > 0 && !GetSelectedFilePtr()) {
            const TKRCountedPtrArray<TBrowserFile>& files = folder->GetFiles();
            for (uint32_t i = 0; i < files.GetCount(); ++i) {
                TBrowserFile* file = files[i];
                if (file && file->Validate()) {
                    SelectFile(file);
                    ShowFileTexts(file);
                    break;
                }
            }
        }
    }
    // Only a change of folder scrolls back to the top. Showing the same folder again, as after a
    // click on a file, keeps the scroll position.
    if (folder != fLastFolder) {
        TKFLeafPart* scroll = FindPartByIDPtr(KFPresetScrollID, nullptr);
        if (!scroll)
            KRThrow(KRErrBadParameter, KFPresetPartSourcePath, __LINE__);
        const int32_t top = 0;
        scroll->SetValue(&top, KFValueTypeInt32, true, false);
        fLastFolder = folder;
    }
}

void TPresetPart::LayoutView(bool force)
{
    Invalidate();
    if (fGrid) {
        TKRPoint cell;
        fGrid->CellSize(cell);
        TKRRect bounds;
        fGrid->GetBoundsInParent(bounds);
        // The whole cells that fit across, but at least one: a width of 300 with cells of 70 gives
        // 4, a width of 50 gives 1. A cell width of 0 gives 1 as well, which avoids the division.
        const int32_t columns =
            cell.x > 0 ? std::max<int32_t>((bounds.right - bounds.left) / cell.x, 1) : 1;
        fGrid->SetColumns(columns, force);
    }
    // The message's data is the current folder, which can be null.
    if (IsVisible())
        SendPartMessage(KFBrowserMsgLayoutDone, reinterpret_cast<intptr_t>(GetCurrentFolderPtr()));
}

bool TPresetPart::OpenSelectedFile(bool report)
{
    const bool opened = TCommonBrowserPart::OpenSelectedFile(report);
    // Sent only for a file that did open, in a dialog and with report on. The result is the base's
    // in either case.
    if (opened && fInDialog && report)
        SendPartMessage(KFBrowserMsgPresetOpened, 0);
    return opened;
}

// ---- the large preview

TKRRect TPresetPart::PreviewBox(int32_t layout)
{
    if (!fTitle || (layout != KFBrowserLayoutSquare && layout != KFBrowserLayoutWide))
        return TKRRect();
    TKRPoint title;
    fTitle->GetPosition(title);
    // With the title at (120, 20), left is 120 - 111 + 4 = 13 and top is 20 - 8 + 2 = 14, so a
    // wide box is (13, 14, 99, 78).
    const int32_t left = title.x - kAnchorLeft + kBoxLeft;
    const int32_t top = title.y - kAnchorUp + kBoxTop;
    const int32_t width = layout == KFBrowserLayoutWide ? kWideBoxWidth : kSquareBoxWidth;
    return TKRRect(left, top, left + width, top + kBoxHeight);
}

void TPresetPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TBrowserFile* file = GetSelectedFilePtr();
    if (file && fTitle) {
        const int32_t layout = LayoutOf(file->GetFolder());
        const TKRRect box = PreviewBox(layout);
        if (!box.IsEmpty() && box.Intersects(update)) {
            TKRRect image;
            file->GetImageRect(layout, KFBrowserLargeIcons, image);
            if (!image.IsEmpty()) {
                // Centred across the box, from its top.
                const int32_t width = image.right - image.left;
                const int32_t height = image.bottom - image.top;
                // An image 48 wide in a box of 64 starts 8 in. One wider than the box gets a
                // negative offset and sticks out on both sides.
                const int32_t left = box.left + ((box.right - box.left) - width) / 2;
                const TKRRect placed(left, box.top, left + width, box.top + height);
                // The whole box is filled, since the image may cover only part of it.
                context->FillRectWithColor(box, KFSchemeColor(KFCode("BkCl")));
                file->Draw(context, placed, layout, KFBrowserLargeIcons, &update);
                TKRSavePen pen(context);
                uint32_t mode = 0, pattern = 0, penWidth = 0;
                TKRColorRGB16 colour;
                // Mode and pattern are read so they can be passed back unchanged: only the width
                // and colour differ for the frame.
                context->GetPen(mode, pattern, penWidth, colour);
                context->SetPen(mode, pattern, kPreviewFrameWidth, KFSchemeColor(KFCode("BkVD")));
                context->FrameRect(placed);
            }
        }
    }
    // The base draws after the preview, so whatever it paints here lies on top.
    TCommonBrowserPart::DrawContent(context, update);
}

// ---- the responder

uint8_t TPresetPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged && sender) {
        const int32_t id = static_cast<int32_t>(sender->GetTag());
        // The grid's value changes are answered here without action and do not reach the base.
        if (id == KFBrowserGridPartID)
            return 1;
        if (id == KFPresetListID) {
            ShowSelectedFolder();
            LayoutView(true);
            return 1;
        }
    } else if (code == KFBrowserMsgSelectFile) {
        // The data is the chosen file or null. The message still goes on to the base below, as
        // does a file-selected one.
        ShowFileTexts(reinterpret_cast<TBrowserFile*>(data));
    } else if (code == KFBrowserMsgFileSelected) {
        ShowSelectedFolder();
    }
    return TCommonBrowserPart::HandleMessage(code, sender, data);
}

void TPresetPart::Disconnect()
{
    // The previews are dropped while the group can still be reached, and the grid leaves its
    // parent before the base disconnects.
    if (GetGroup())
        DropGroupPreviews();
    DropGrid();
    // From here on RebuildView and ShowSelectedFolder throw, so neither may be called on a
    // disconnected part.
    fList = static_cast<TKFHierarchicalListPart*>(nullptr);
    fTitle = static_cast<TKFLeafPart*>(nullptr);
    fInfo = static_cast<TKFLeafPart*>(nullptr);
    TCommonBrowserPart::Disconnect();
}
