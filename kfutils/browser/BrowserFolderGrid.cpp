/*
 * Shows the files of one folder as a grid of cells and turns clicks, keys and drops into messages
 * or calls to the owning browser part. The grid holds no selection of its own: it asks the owner
 * for the selected file and sends a message to change it. Previews are loaded by a cooperative
 * thread that walks the folder's files, or during drawing when no such thread runs. fThreadId and
 * the folder's previews-loaded flag decide between the two, so code that changes the folder ends
 * the thread first. Drawing, hit testing and arrow keys share one row-by-row order set by
 * fColumns.
 */
#include "browser/BrowserFolderGrid.h"

#include <algorithm>

#include "KRErrors.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRThreads.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserDragDrop.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "browser/CommonBrowserPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr int16_t kReturnKey = 13;
// The four arrow codes are consecutive; HandleCommandKey relies on that when it tests the range
// from kLeftKey to kDownKey.
constexpr int16_t kLeftKey = 28;
constexpr int16_t kRightKey = 29;
constexpr int16_t kUpKey = 30;
constexpr int16_t kDownKey = 31;
constexpr uint32_t kFrameWidth = 4;

} // namespace

// ---- the folder interface

TBrowserFolder* TBrowserFolderGrid::FolderTarget::GetFolder() { return fGrid->fFolder.Get(); }

void TBrowserFolderGrid::FolderTarget::SetDropHighlight(bool on)
{
    // Only the flag changes here; DrawContent paints the highlight, hence the invalidation.
    fGrid->fDropHighlight = on;
    fGrid->Invalidate();
}

bool TBrowserFolderGrid::FolderTarget::DropFiles(IKFDropCandidate* drag, uint32_t flavor,
                                                 int32_t mode)
{
    // The local reference keeps the folder alive through AcceptDrop and while the message carries
    // its raw pointer, even if the grid gets another folder meanwhile.
    TKRCountedPtr<TBrowserFolder> folder(fGrid->fFolder);
    if (!folder || !folder->AcceptDrop(drag, flavor, mode))
        return false;
    fGrid->SendPartMessage(KFBrowserMsgFilesDropped, reinterpret_cast<intptr_t>(folder.Get()));
    return true;
}

// ---- the grid

TBrowserFolderGrid::TBrowserFolderGrid(TBrowserFolder* folder, TCommonBrowserPart* owner)
    : TKFLeafPart(0, TKFPartInfo(), TKRPoint(0, 0), TKRPoint(10, 10)), fTarget(this), fColumns(1),
      fFolder(folder), fOwner(owner), fSuspended(0), fDraggable(1), fMode(KFBrowserGridInSection),
      fThreadId(0), fDropHighlight(0), fAcceptsDrops(1)
{
    SetAcceptsFirstResponder(true);
}

TBrowserFolderGrid::~TBrowserFolderGrid()
{
    KillLoading();
    fFolder = static_cast<TBrowserFolder*>(nullptr);
    fOwner = static_cast<TCommonBrowserPart*>(nullptr);
}

void TBrowserFolderGrid::Create(TBrowserFolder* folder, TCommonBrowserPart* owner,
                                TKRCountedPtr<TBrowserFolderGrid>& out)
{
    TKRCountedPtrOut<TBrowserFolderGrid>(&out).AdoptNew(new TBrowserFolderGrid(folder, owner));
    // Callers get either a grid or an exception, so they need not test the result for null.
    if (!out)
        KRThrow(KRErrOutOfMemory, KFBrowserPartSourcePath, __LINE__);
}

void TBrowserFolderGrid::Disconnect()
{
    // The loading thread reads fFolder and fOwner between its yields, so it is ended before they
    // are cleared.
    KillLoading();
    fFolder = static_cast<TBrowserFolder*>(nullptr);
    fOwner = static_cast<TCommonBrowserPart*>(nullptr);
    TKFLeafPart::Disconnect();
}

int32_t TBrowserFolderGrid::PreviewLayout() const
{
    if (!fFolder)
        return KFBrowserLayoutSquare;
    // The folder's own layout wins, then its group's default; square is left for a grid without a
    // folder or a folder without a group.
    const int32_t layout = fFolder->GetPreviewLayout();
    if (layout != KFBrowserLayoutNotSet)
        return layout;
    return fFolder->GetGroup() ? fFolder->GetGroup()->GetDefaultPreviewLayout()
                               : KFBrowserLayoutSquare;
}

int32_t TBrowserFolderGrid::ViewKind() const
{
    return fMode == KFBrowserGridInPresetDialog ? KFBrowserLargeIcons
                                                : GetBrowserDB()->GetViewKind();
}

void TBrowserFolderGrid::CellSize(TKRPoint& out)
{
    KFBrowserGetCellSize(PreviewLayout(), ViewKind(), out);
}

void TBrowserFolderGrid::SetColumns(int32_t count, bool force)
{
    // A caller must force the call when the number of files or the cell size changed but the
    // column count did not, or the bounds stay as they were.
    if (count == fColumns && !force)
        return;
    fColumns = std::max<int32_t>(count, 1);
    TKRPoint cell;
    CellSize(cell);
    const int32_t files = fFolder ? int32_t(fFolder->GetFiles().GetCount()) : 0;
    // Rounds up, so 7 files in 3 columns give (7 + 2) / 3 = 3 rows. An empty folder still keeps
    // one row of height.
    const int32_t rows = std::max<int32_t>((files + fColumns - 1) / fColumns, 1);
    TKRRect bounds;
    GetBoundsInParent(bounds);
    bounds.right = bounds.left + fColumns * cell.x;
    bounds.bottom = bounds.top + rows * cell.y;
    // Outside a section the grid fills its parent: the right edge is the parent's, and the bottom
    // reaches at least the parent's. The grid can then be wider than its columns.
    if (fMode != KFBrowserGridInSection) {
        if (IKFPart* parent = GetParentPtr()) {
            TKRRect outer;
            parent->GetLocalBounds(outer);
            bounds.right = outer.right;
            bounds.bottom = std::max(bounds.bottom, outer.bottom);
        }
    }
    SetBounds(bounds, true, true);
}

void TBrowserFolderGrid::KillLoading()
{
    if (fThreadId != 0) {
        // The loader also writes zero to fThreadId on its own way out, so the identifier is copied
        // before the kill.
        const uint32_t id = fThreadId;
        KRKillThread(id, 0);
        fThreadId = 0;
    }
}

void TBrowserFolderGrid::SetFolder(TBrowserFolder* folder, bool releasePrevious)
{
    KillLoading();
    // Must come before fFolder is replaced, because StopLoading drops the previews of whatever
    // folder the grid holds at that moment.
    if (releasePrevious && fFolder)
        StopLoading();
    fFolder = folder;
    if (fFolder && fFolder->NeedsRescan()) {
        fFolder->Rescan(false);
        fFolder->SetNeedsRescan(false);
    }
}

void TBrowserFolderGrid::StartLoading()
{
    if (!fFolder)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    // Nothing to load or a suspended grid is no error, unlike a missing folder. A loader that is
    // already running is left alone in this case.
    if (fFolder->GetFiles().GetCount() == 0 || fSuspended)
        return;
    KillLoading();
    fThreadId = KRCreateThread("Loading Previews", nullptr, KFBrowserLoadingStackSize,
                               &TBrowserFolderGrid::LoadPreviews, this, nullptr);
}

void TBrowserFolderGrid::StopLoading()
{
    KillLoading();
    if (!fFolder)
        return;
    const TKRCountedPtrArray<TBrowserFile>& files = fFolder->GetFiles();
    for (uint32_t i = 0; i < files.GetCount(); ++i)
        if (files[i])
            files[i]->DropPreview();
    // With the flag cleared, a later draw or StartLoading can load the dropped previews again.
    fFolder->SetPreviewsLoaded(false);
}

void TBrowserFolderGrid::LoadPreviews(uint32_t, void* parameter)
{
    if (!parameter)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    // The thread receives a bare pointer, so it takes its own reference to keep the grid alive
    // while it runs.
    TKRCountedPtr<TBrowserFolderGrid> grid(static_cast<TBrowserFolderGrid*>(parameter));
    try {
        // Other code runs during the yield and may clear the folder or change its list, so both
        // the folder and the count are read again on each pass.
        for (uint32_t i = 0; grid->fFolder && i < grid->fFolder->GetFiles().GetCount(); ++i) {
            TKRCountedPtr<TBrowserFile> file(grid->fFolder->GetFiles()[i]);
            try {
                if (file)
                    file->LoadHeader();
            } catch (const TKRException& error) {
                // A file that fails to load is skipped and the rest go on, but the kill request
                // arrives as an exception too and has to end the loop.
                if (error.GetCode() == KRErrThreadKilled)
                    throw;
            }
            KRYieldThread(KFBrowserLoadingSlice);
        }
        if (grid->fFolder) {
            grid->fFolder->SetPreviewsLoaded(true);
            grid->Invalidate();
            if (grid->fOwner)
                grid->fOwner->Invalidate();
        }
    } catch (...) {
        // A nonzero fThreadId keeps DrawContent from loading by itself, so it is reset on the
        // failing path as well.
        grid->fThreadId = 0;
        throw;
    }
    grid->fThreadId = 0;
}

// ---- drawing

void TBrowserFolderGrid::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // Loads all headers at once when no thread is doing so; the flag set afterwards keeps later
    // draws from repeating it.
    if (fFolder && fOwner && fOwner->IsShown() && !fSuspended && fThreadId == 0 &&
        !fFolder->ArePreviewsLoaded() && fFolder->GetFiles().GetCount() > 0) {
        const TKRCountedPtrArray<TBrowserFile>& files = fFolder->GetFiles();
        for (uint32_t i = 0; i < files.GetCount(); ++i)
            if (files[i])
                files[i]->LoadHeader();
        fFolder->SetPreviewsLoaded(true);
    }
    const int32_t layout = PreviewLayout();
    const int32_t viewKind = ViewKind();
    if (fMode != KFBrowserGridInSection) {
        context->FillRectWithColor(update, KFSchemeColor(KFCode("BkCl")));
        TKRSavePen pen(context);
        uint32_t mode = 0, pattern = 0, width = 0;
        TKRColorRGB16 colour;
        context->GetPen(mode, pattern, width, colour);
        context->SetPen(mode, pattern, kFrameWidth, KFSchemeColor(KFCode("BkVD")));
        TKRRect local;
        GetLocalBounds(local);
        context->FrameRect(local);
    }
    if (fDropHighlight) {
        // The half-transparent fill may alter the context's transparency, so the former value is
        // put back before the cells are drawn.
        const float before = context->GetTransparency();
        context->FillRectWithTransparency(update, KFSchemeColor(KFCode("HlCl")), 0.5f);
        context->SetTransparency(before);
    }
    if (!fFolder)
        return;
    TKRPoint cell;
    CellSize(cell);
    const TBrowserFile* selected = fOwner ? fOwner->GetSelectedFilePtr() : nullptr;
    const TKRCountedPtrArray<TBrowserFile>& files = fFolder->GetFiles();
    int32_t column = 0, row = 0;
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        // A null entry draws nothing but still uses up its cell, which keeps positions in step
        // with the index that FileAt computes.
        if (TBrowserFile* file = files[i]) {
            TKRSavePen pen(context);
            TKRSaveColors colors(context);
            file->DrawCell(context, TKRPoint(column * cell.x, row * cell.y), layout, viewKind,
                           &update, file == selected, true);
        }
        if (++column >= fColumns) {
            column = 0;
            ++row;
        }
    }
}

// ---- mouse, keys and help

TBrowserFile* TBrowserFolderGrid::FileAt(const TKRPoint& localPoint)
{
    // Negative coordinates are refused before dividing, since integer division truncates toward
    // zero: -5 / 100 is 0 and would hit the first column.
    if (!fFolder || localPoint.x < 0 || localPoint.y < 0)
        return nullptr;
    TKRPoint cell;
    CellSize(cell);
    if (cell.x <= 0 || cell.y <= 0)
        return nullptr;
    const int32_t column = localPoint.x / cell.x;
    const int32_t row = localPoint.y / cell.y;
    // A grid may be wider than its columns: right of the last one lies no cell.
    if (column >= fColumns)
        return nullptr;
    // With 3 columns, column 1 of row 2 is index 1 + 2 * 3 = 7. An index past the last file, in a
    // partly filled last row or below it, yields null.
    const uint32_t index = uint32_t(column + row * fColumns);
    return index < fFolder->GetFiles().GetCount() ? fFolder->GetFiles()[index] : nullptr;
}

void TBrowserFolderGrid::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                         TKRPlatformEvent* event)
{
    if (!fFolder) {
        result = TKFFlagPair();
        return;
    }
    TKRCountedPtr<TBrowserFile> file(FileAt(point));
    if (!file) {
        TKFLeafPart::HandleMouseDown(result, point, event);
        return;
    }
    // The selection is announced before anything else because OpenFileOnDoubleClick is not told
    // which file was clicked.
    SendPartMessage(KFBrowserMsgSelectFile, reinterpret_cast<intptr_t>(file.Get()));
    if (event && event->clickCount > 1) {
        if (fOwner && fMode != KFBrowserGridInPresetDialog)
            fOwner->OpenFileOnDoubleClick();
    } else if (fDraggable && event) {
        TKRPoint cell;
        CellSize(cell);
        const int32_t column = point.x / cell.x, row = point.y / cell.y;
        // The drag starts from the outline of the whole cell: for cells of 100 by 80, a click at
        // (250, 90) is column 2, row 1, giving (200, 80) to (300, 160).
        TKRRect rect(column * cell.x, row * cell.y, (column + 1) * cell.x, (row + 1) * cell.y);
        LocalToWindowRect(rect);
        TKRCountedPtr<TBrowserFileDragImage> image;
        TBrowserFileDragImage::Create(file, this, image);
        image->SetBounds(rect, false, false);
        PostAction(new TKFDragAndDropAction(image, event, rect, rect, false));
    }
    result = TKFFlagPair(true, true);
}

bool TBrowserFolderGrid::HandleCommandKey(TKRPlatformEvent* event)
{
    const int16_t key = event ? event->character : 0;
    if (key == kReturnKey) {
        if (fOwner)
            fOwner->OpenSelectedFile(true);
        return true;
    }
    if (key < kLeftKey || key > kDownKey)
        return TKFLeafPart::HandleCommandKey(event);
    TBrowserFile* selected = fOwner ? fOwner->GetSelectedFilePtr() : nullptr;
    // Arrow keys count as handled even when there is nothing to move from, so they do not reach
    // the base class.
    if (!selected || !fFolder)
        return true;
    const TKRCountedPtrArray<TBrowserFile>& files = fFolder->GetFiles();
    int32_t index = -1;
    for (uint32_t i = 0; i < files.GetCount(); ++i)
        if (files[i] == selected)
            index = int32_t(i);
    // The owner's selected file need not belong to this grid's folder; the key then moves nothing.
    if (index < 0)
        return true;
    switch (key) {
    case kLeftKey:
        index -= 1;
        break;
    case kRightKey:
        index += 1;
        break;
    case kUpKey:
        // Up and down move by a whole row: with 3 columns, index 4 goes to 1 or 7. Left and right
        // simply step through the list and so cross row ends.
        index -= fColumns;
        break;
    default:
        index += fColumns;
        break;
    }
    // A move beyond either end of the list is dropped rather than wrapped, leaving the selection
    // where it was.
    if (index >= 0 && index < int32_t(files.GetCount()))
        SendPartMessage(KFBrowserMsgSelectFile, reinterpret_cast<intptr_t>(files[index]));
    return true;
}

bool TBrowserFolderGrid::ShowHelp(TKRString& text, TKRPoint& tipLocation,
                                  const TKRPoint& localPoint)
{
    TBrowserFile* file = FileAt(localPoint);
    if (!file)
        return false;
    text = file->GetDisplayName();
    tipLocation = localPoint;
    // FileAt needs the point in local coordinates, while the tip location is handed back in window
    // coordinates.
    LocalToWindowPoint(tipLocation);
    return true;
}

void TBrowserFolderGrid::FindDropTarget(const TKRPoint&, TKFDropArea*, TKFDropCandidate* candidate,
                                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out,
                                        bool& accept)
{
    if (!out || !fAcceptsDrops || !candidate)
        return;
    TKRCountedPtr<TBrowserFileDropHandler> handler;
    TBrowserFileDropHandler::Create(this, &fTarget, handler);
    // The flavour goes into a local first, so the caller's flavor, accept and out stay untouched
    // when the handler refuses the drag.
    uint32_t taken = 0;
    if (handler->AcceptsFlavors(candidate->GetFlavorList(), taken)) {
        flavor = taken;
        accept = true;
        *out = handler.Get();
    }
}
