/*
 * Shows one folder of the browser as a collapsible section and handles clicks, drags and drops on
 * it. The section reaches its folder through the grid that is its content part, so both can be
 * null, and it reports upwards by part messages. FindDropTarget chooses the handler for a drag:
 * one for sections, which sets an insertion mark above or below, or one for files, which works
 * through the section's FolderTarget. Both leave their highlight in fields that DrawContent reads.
 * Collapsing and expanding keep the folder's state and the grid's loading in step.
 */
#include "browser/BrowserFolderSection.h"

#include "KRErrors.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "browser/BrowserFolder.h"
#include "browser/CommonBrowserPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"

namespace {

// The browser part above a part, found by its interface.
TCommonBrowserPart* EnclosingBrowserPart(TKFLeafPart* part)
{
    // The search starts at the parent, so a part does not find itself; a null part or a chain
    // without a browser gives null.
    for (IKFPart* up = part ? part->GetParentPtr() : nullptr; up;
         up = TKFLeafPart::FromPart(up)->GetParentPtr()) {
        TKRCountedPtr<TCommonBrowserPart> browser;
        // The counted pointer lets go on return, so the caller gets a bare pointer that holds only
        // as long as the part tree keeps the browser.
        if (up->QueryInterface(IID_ICommonBrowserPart, &browser) == KRNoErr && browser)
            return browser.Get();
    }
    return nullptr;
}

} // namespace

// ---- the folder interface

void TBrowserFolderSection::FolderTarget::SetDropHighlight(bool on)
{
    fSection->fHover = on;
    fSection->Invalidate();
}

bool TBrowserFolderSection::FolderTarget::DropFiles(IKFDropCandidate* drag, uint32_t flavor,
                                                    int32_t mode)
{
    // The counted pointer keeps the folder through the drop and the message, which carries it as a
    // bare pointer. A refused drop sends no message.
    TKRCountedPtr<TBrowserFolder> folder(fSection->GetFolder());
    if (!folder || !folder->AcceptDrop(drag, flavor, mode))
        return false;
    fSection->SendPartMessage(KFBrowserMsgFilesDropped, reinterpret_cast<intptr_t>(folder.Get()));
    return true;
}

// ---- the section

TBrowserFolderSection::TBrowserFolderSection()
    : fTarget(this), fHover(0), fInsertionMark(KFBrowserNoInsertion)
{
    SetDynamicSize(true);
}

TBrowserFolderSection::~TBrowserFolderSection() = default;

void TBrowserFolderSection::Create(TKRCountedPtr<TBrowserFolderSection>& out)
{
    TKRCountedPtrOut<TBrowserFolderSection>(&out).AdoptNew(new TBrowserFolderSection);
}

TBrowserFolderGrid* TBrowserFolderSection::GetGrid() const
{
    // Looked up on each call and not stored, so it follows a change of content part; content of
    // another type gives null.
    return dynamic_cast<TBrowserFolderGrid*>(GetContentPartPtr());
}

TBrowserFolder* TBrowserFolderSection::GetFolder() const
{
    TBrowserFolderGrid* grid = GetGrid();
    return grid ? grid->GetFolder() : nullptr;
}

void TBrowserFolderSection::SetInsertionMark(int32_t mark)
{
    fInsertionMark = mark;
    Invalidate();
}

void TBrowserFolderSection::SetContentPart(IKFPart* part)
{
    // The base class goes first because GetGrid looks at the content it installs.
    TKFCollapsiblePart::SetContentPart(part);
    // Only the section offers drop handlers.
    if (TBrowserFolderGrid* grid = GetGrid())
        grid->SetAcceptsDrops(false);
}

void TBrowserFolderSection::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TKFCollapsiblePart::DrawContent(context, update);
    TKRRect bounds;
    GetLocalBounds(bounds);
    // Hovering files tint the whole section, an insertion mark just a strip at one edge. For
    // bounds from 10 to 60 and a strip of 4, above covers 10 to 14 and below 56 to 60. If both are
    // set, the strip wins.
    TKRRect band = bounds;
    if (fInsertionMark == KFBrowserInsertAbove)
        band.bottom = band.top + KFBrowserInsertionBand;
    else if (fInsertionMark == KFBrowserInsertBelow)
        band.top = band.bottom - KFBrowserInsertionBand;
    if (fInsertionMark != KFBrowserNoInsertion || fHover) {
        // The transparency is restored so that the half-clear fill does not affect what is drawn
        // afterwards.
        const float before = context->GetTransparency();
        context->FillRectWithTransparency(band, KFSchemeColor(KFCode("HlCl")), 0.5f);
        context->SetTransparency(before);
    }
    TCommonBrowserPart* browser = EnclosingBrowserPart(this);
    // The section's folder is tested as well, or a section without one would be framed whenever
    // the browser has no current folder.
    if (browser && GetFolder() && browser->GetCurrentFolderPtr() == GetFolder()) {
        TKRSavePen pen(context);
        context->SetPenColor(KFSchemeColor(KFCode("HlCl")));
        context->FrameRect(bounds);
    }
}

void TBrowserFolderSection::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                            TKRPlatformEvent* event)
{
    // Both messages go out before the base class sees the click, so they are sent even when it
    // handles the click itself, and again with a null folder when there is no grid.
    SendPartMessage(KFBrowserMsgSelectFile, 0);
    SendPartMessage(KFBrowserMsgSelectFolder, reinterpret_cast<intptr_t>(GetFolder()));
    TKFCollapsiblePart::HandleMouseDown(result, point, event);
    if (result.IsHandled())
        return;
    // A drag starts only from a click the base class left unhandled, and only with a folder to
    // carry. The bounds are converted to window coordinates before the image and the action take
    // them.
    if (TBrowserFolder* folder = GetFolder()) {
        TKRRect bounds;
        GetLocalBounds(bounds);
        LocalToWindowRect(bounds);
        TKRCountedPtr<TBrowserSectionDragImage> image;
        TBrowserSectionDragImage::Create(folder, image);
        image->SetBounds(bounds, false, false);
        PostAction(new TKFDragAndDropAction(image, event, bounds, bounds, false));
        result = TKFFlagPair(true, true);
    }
}

// The folder remembers the state, then the grid is suspended and stops loading. The test for a
// grid already suspended keeps a repeated call from stopping it twice.
void TBrowserFolderSection::ShowCollapsedParts()
{
    if (TBrowserFolder* folder = GetFolder())
        folder->SetCollapsed(true);
    if (TBrowserFolderGrid* grid = GetGrid()) {
        if (!grid->IsSuspended()) {
            grid->SetSuspended(true);
            grid->StopLoading();
        }
    }
    SendPartMessage(KFBrowserMsgRelayout, 0);
    TKFCollapsiblePart::ShowCollapsedParts();
}

void TBrowserFolderSection::ShowExpandedParts()
{
    if (TBrowserFolder* folder = GetFolder())
        folder->SetCollapsed(false);
    if (TBrowserFolderGrid* grid = GetGrid()) {
        // The mirror of collapsing: the suspension is lifted before loading starts, and a grid
        // that was not suspended is left to go on as it is.
        if (grid->IsSuspended()) {
            grid->SetSuspended(false);
            grid->StartLoading();
        }
    }
    SendPartMessage(KFBrowserMsgRelayout, 0);
    TKFCollapsiblePart::ShowExpandedParts();
}

void TBrowserFolderSection::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                           TKFDropCandidate* candidate, uint32_t& flavor,
                                           TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    // Flavor and accept are written only when a handler takes the drag, so the caller must set
    // them beforehand.
    if (!out || !candidate)
        return;
    const TKRArray<uint32_t>& flavors = candidate->GetFlavorList();
    uint32_t taken = 0;
    if (KFFlavorListContains(flavors, KFBrowserSectionFlavor)) {
        TKRRect bounds;
        GetLocalBounds(bounds);
        TKRCountedPtr<TBrowserSectionDropHandler> handler;
        // The middle belongs to the lower half: with bounds from 0 to 80, y 39 gives above and y
        // 40 gives below.
        TBrowserSectionDropHandler::Create(this, point.y < (bounds.top + bounds.bottom) / 2,
                                           handler);
        if (handler->AcceptsFlavors(flavors, taken)) {
            flavor = taken;
            accept = true;
            *out = handler.Get();
        }
        // A drag that carries the section flavor ends here in either case, so it is not offered to
        // the file handler.
        return;
    }
    TKRCountedPtr<TBrowserFileDropHandler> handler;
    TBrowserFileDropHandler::Create(this, &fTarget, handler);
    if (handler->AcceptsFlavors(flavors, taken)) {
        flavor = taken;
        accept = true;
        *out = handler.Get();
    }
}

// ---- the section drop handler

TBrowserSectionDropHandler::TBrowserSectionDropHandler(TBrowserFolderSection* section,
                                                       bool upperHalf)
    : TKFDropArea(nullptr), fSection(section), fUpperHalf(upperHalf)
{
}

TBrowserSectionDropHandler::~TBrowserSectionDropHandler() = default;

void TBrowserSectionDropHandler::Create(TBrowserFolderSection* section, bool upperHalf,
                                        TKRCountedPtr<TBrowserSectionDropHandler>& out)
{
    TKRCountedPtrOut<TBrowserSectionDropHandler>(&out).AdoptNew(
        new TBrowserSectionDropHandler(section, upperHalf));
    if (!out)
        KRThrow(KRErrOutOfMemory, KFBrowserPartSourcePath, __LINE__);
}

KRErr TBrowserSectionDropHandler::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != IID_IBrowserSectionDropHandler)
        return TKFDropArea::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The slot is taken to be a counted pointer to exactly this class, so whoever asks for this
    // interface must pass one.
    KRAssignCountedRef<TBrowserSectionDropHandler>(
        static_cast<TKRCountedPtr<TBrowserSectionDropHandler>*>(slot)->GetCell(), this);
    return KRNoErr;
}

void TBrowserSectionDropHandler::DropAreaHighlight(bool on)
{
    if (!fSection)
        return;
    // Switching off clears the mark whichever half this is. Once a drop is finished the section is
    // gone and the call does nothing.
    fSection->SetInsertionMark(!on          ? KFBrowserNoInsertion
                               : fUpperHalf ? KFBrowserInsertAbove
                                            : KFBrowserInsertBelow);
}

bool TBrowserSectionDropHandler::HasSameOwner(TKFDropArea* other)
{
    if (!other)
        KRThrow(KRErrBadParameter, KFBrowserPartSourcePath, __LINE__);
    // FindDropTarget makes a new handler each time, so section and half are compared, not the
    // objects. Crossing the middle thus counts as another target, which lets the mark change
    // sides.
    if (auto* same = dynamic_cast<TBrowserSectionDropHandler*>(other))
        if (same->fSection.Get() != fSection.Get() || same->fUpperHalf != fUpperHalf)
            return false;
    return TKFDropArea::HasSameOwner(other);
}

void TBrowserSectionDropHandler::DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                                bool move, const TKRPoint& point)
{
    // Holds the handler itself, because the message sent below may lead others to release it while
    // it is still running.
    TKRCountedPtr<TBrowserSectionDropHandler> self(this);
    void* data = nullptr;
    if (!candidate || !fSection || candidate->GetFlavorData(KFBrowserSectionFlavor, 0, data) != 0 ||
        !data) {
        TKFDropArea::DropAreaAccept(candidate, flavor, move, point);
    } else {
        // The data comes as an untyped pointer and must be read as IKRUnknown before the dynamic
        // cast. An object that is not a folder gives null, and the message is sent with that.
        auto* folder = dynamic_cast<TBrowserFolder*>(static_cast<IKRUnknown*>(data));
        fSection->SendPartMessage(fUpperHalf ? KFBrowserMsgDroppedAbove : KFBrowserMsgDroppedBelow,
                                  reinterpret_cast<intptr_t>(folder));
    }
    // The mark has to be cleared while the section is still held, since DropAreaHighlight returns
    // at once without it.
    DropAreaHighlight(false);
    fSection = static_cast<TBrowserFolderSection*>(nullptr);
}

bool TBrowserSectionDropHandler::AcceptsFlavors(const TKRArray<uint32_t>& flavors, uint32_t& out)
{
    if (!KFFlavorListContains(flavors, KFBrowserSectionFlavor))
        return false;
    out = KFBrowserSectionFlavor;
    return true;
}

bool TBrowserSectionDropHandler::CanAccept(TKFDropCandidate* candidate, uint32_t flavor,
                                           const TKRPoint& point)
{
    uint32_t taken = 0;
    // Flavor 0 accepts whatever the handler would take; another value must be the section flavor
    // itself. Without that flavor in the drag the base class decides.
    if (candidate && AcceptsFlavors(candidate->GetFlavorList(), taken))
        return flavor == 0 || flavor == taken;
    return TKFDropArea::CanAccept(candidate, flavor, point);
}
