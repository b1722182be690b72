/*
 * Carries files and sections out of the browser and takes drops into its folders. The two drag
 * images announce their flavours when they are built, hand out the data when a receiver asks, and
 * draw themselves while dragged. The drop handler works for one target: CanAccept asks the family
 * of the target's folder which flavour it takes, and DropAreaAccept passes the drop to the target.
 * Whatever these classes don't answer themselves goes to their TKFDropCandidate or TKFDropArea
 * base.
 */
#include "browser/BrowserDragDrop.h"

#include "KRErrors.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserGroup.h"
#include "browser/CommonBrowserPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

constexpr uint32_t kFolderNameAlignment = 33;

// The folder's own layout wins, then its group's default, then square. A folder at -1 in a group
// whose default is 1 is drawn wide; a folder at 0 in that group stays square.
int32_t LayoutOf(const TBrowserFolder* folder)
{
    if (!folder)
        return KFBrowserLayoutSquare;
    if (folder->GetPreviewLayout() != KFBrowserLayoutNotSet)
        return folder->GetPreviewLayout();
    return folder->GetGroup() ? folder->GetGroup()->GetDefaultPreviewLayout()
                              : KFBrowserLayoutSquare;
}

template <class T> void RequireStored(const TKRCountedPtr<T>& out)
{
    if (!out)
        KRThrow(KRErrOutOfMemory, KFBrowserPartSourcePath, __LINE__);
}

} // namespace

// ---- the file drag image

TBrowserFileDragImage::TBrowserFileDragImage(TBrowserFile* file, TBrowserFolderGrid*) : fFile(file)
{
    if (!fFile)
        return;
    // The flavours are asked for once, here; what the file would offer later in the drag isn't
    // seen. An image without a file announces none.
    TBrowserFlavorList flavors;
    fFile->AddDragFlavors(flavors);
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        AddFlavor(flavors[i].flavor);
}

TBrowserFileDragImage::~TBrowserFileDragImage() = default;

void TBrowserFileDragImage::Create(TBrowserFile* file, TBrowserFolderGrid* grid,
                                   TKRCountedPtr<TBrowserFileDragImage>& out)
{
    TKRCountedPtrOut<TBrowserFileDragImage>(&out).AdoptNew(new TBrowserFileDragImage(file, grid));
    RequireStored(out);
}

int32_t TBrowserFileDragImage::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    TKRCountedPtr<IKRUnknown> answer;
    if (fFile && fFile->GetFlavorData(flavor, reserved, answer) && answer) {
        // The receiver gets a bare pointer, so fAnswer holds the reference that keeps the object
        // alive. The next answered request replaces it, and the earlier pointer must not be used
        // after that.
        fAnswer = answer.Get();
        data = fAnswer.Get();
        return 0;
    }
    return TKFDropCandidate::GetFlavorData(flavor, reserved, data);
}

void TBrowserFileDragImage::DragEnded(bool dropped)
{
    TKFDropCandidate::DragEnded(dropped);
    if (fFile)
        fFile->DragEnded();
}

void TBrowserFileDragImage::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!fFile || !context)
        return;
    // The cell is drawn at the image's own origin, with the view kind all browser parts share, so
    // it has the same form as in the grid.
    fFile->DrawCell(context, TKRPoint(0, 0), LayoutOf(fFile->GetFolder()),
                    GetBrowserDB()->GetViewKind(), &update, false, true);
}

// ---- the section drag image

TBrowserSectionDragImage::TBrowserSectionDragImage(TBrowserFolder* folder) : fFolder(folder)
{
    AddFlavor(KFBrowserSectionFlavor);
}

TBrowserSectionDragImage::~TBrowserSectionDragImage() = default;

void TBrowserSectionDragImage::Create(TBrowserFolder* folder,
                                      TKRCountedPtr<TBrowserSectionDragImage>& out)
{
    TKRCountedPtrOut<TBrowserSectionDragImage>(&out).AdoptNew(new TBrowserSectionDragImage(folder));
    RequireStored(out);
}

int32_t TBrowserSectionDragImage::GetFlavorData(uint32_t flavor, int32_t reserved, void*& data)
{
    if (flavor == KFBrowserSectionFlavor && fFolder) {
        // A void pointer loses its type, so the cast fixes which base the receiver gets: it must
        // read the data as IKRUnknown. No reference is added for it.
        data = static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(fFolder.Get()));
        return 0;
    }
    return TKFDropCandidate::GetFlavorData(flavor, reserved, data);
}

void TBrowserSectionDragImage::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    if (!context)
        return;
    TKRRect bounds;
    GetLocalBounds(bounds);
    TKRSavePen pen(context);
    context->SetPenColor(KFSchemeColor(KFCode("HlCl")));
    context->FrameRect(bounds);
    if (fFolder)
        context->DrawTextInRect(bounds, fFolder->GetDisplayName(), kFolderNameAlignment, 0);
}

// ---- the file drop handler

TBrowserFileDropHandler::TBrowserFileDropHandler(TKFLeafPart* part, IBrowserFolderTarget* target)
    : TKFDropArea(nullptr), fPart(part), fTarget(target)
{
}

TBrowserFileDropHandler::~TBrowserFileDropHandler() = default;

void TBrowserFileDropHandler::Create(TKFLeafPart* part, IBrowserFolderTarget* target,
                                     TKRCountedPtr<TBrowserFileDropHandler>& out)
{
    TKRCountedPtrOut<TBrowserFileDropHandler>(&out).AdoptNew(
        new TBrowserFileDropHandler(part, target));
    RequireStored(out);
}

KRErr TBrowserFileDropHandler::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IBrowserFileDropHandler)
        return TKFDropArea::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is taken to be a counted pointer to this very class, not to an interface, so a
    // caller using this id must pass exactly that type.
    KRAssignCountedRef<TBrowserFileDropHandler>(
        static_cast<TKRCountedPtr<TBrowserFileDropHandler>*>(slot)->GetCell(), this);
    return KRNoErr;
}

void TBrowserFileDropHandler::DropAreaHighlight(bool on)
{
    if (fTarget)
        fTarget->SetDropHighlight(on);
}

bool TBrowserFileDropHandler::HasSameOwner(TKFDropArea* other)
{
    if (!other)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    // Handlers with different targets have different owners. The same target isn't enough for a
    // yes: the base class still decides, as it does for other kinds of drop area.
    if (auto* same = dynamic_cast<TBrowserFileDropHandler*>(other))
        if (same->fTarget != fTarget)
            return false;
    return TKFDropArea::HasSameOwner(other);
}

void TBrowserFileDropHandler::DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                             bool move, const TKRPoint& point)
{
    // Holds the handler through the call, since the drop may release the last other reference
    // while fields are still needed below.
    TKRCountedPtr<TBrowserFileDropHandler> self(this);
    if (!fTarget || !fTarget->DropFiles(candidate, flavor, move ? 1 : 0))
        TKFDropArea::DropAreaAccept(candidate, flavor, move, point);
    // The highlight goes off whether the target or the base class took the drop.
    DropAreaHighlight(false);
    fPart = static_cast<TKFLeafPart*>(nullptr);
}

bool TBrowserFileDropHandler::AcceptsFlavors(const TKRArray<uint32_t>& flavors, uint32_t& out)
{
    TBrowserFolder* folder = fTarget ? fTarget->GetFolder() : nullptr;
    if (!folder || !folder->GetFamily())
        return false;
    TBrowserFlavorList offered;
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (!offered.Append(TBrowserFlavor{flavors[i], 0}))
            KRThrow(KRErrOutOfMemory, KFBrowserPartSourcePath, __LINE__);
    // The family chooses among the offered flavours, which are listed in the candidate's order,
    // and its choice comes back in out.
    return folder->GetFamily()->FindAcceptedFlavor(offered, out);
}

bool TBrowserFileDropHandler::CanAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                        const TKRPoint& point)
{
    if (candidate) {
        uint32_t taken = 0;
        // Flavour 0 asks whether anything can be taken. If the family picks flavour 5 from the
        // candidate's list, a request for 0 or 5 gives true and one for 6 gives false at once; the
        // base class is asked only when the family takes nothing or there is no candidate.
        if (AcceptsFlavors(candidate->GetFlavorList(), taken))
            return flavor == 0 || flavor == taken;
    }
    return TKFDropArea::CanAccept(candidate, flavor, point);
}
