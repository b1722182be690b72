/*
 * Holds the state of a dialogoid and builds its button bar, from the standard titles or from its
 * own lists. Reading the stream collects ids, titles and flags; ReadSubParts then makes the
 * buttons, and LayoutAdornments places the bar and picks the first responder. HandleOK,
 * HandleCancel and HandleButton record the outcome in fResultID, fAccepted and fDone. The ids in
 * use are kept apart from the ids to be written, because making the buttons can change the former.
 */
#include "windows/KFDialogoidPart.h"

#include <algorithm>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFPartGlobals.h"
#include "windows/KFWindoidAdornments.h"

const char TKFDialogoidPart::kClassName[] = "TKFDialogoidPart";

namespace {

constexpr int32_t kFrameKind = 13;
// Beyond any button the bar holds: each button goes after the ones before it.
constexpr int32_t kAfterTheLastButton = 100;

} // namespace

TKFDialogoidPart::TKFDialogoidPart() : TKFWindoidPart(KFWindoidKindDocument)
{
    InitialiseDialogoid();
}

TKFDialogoidPart::TKFDialogoidPart(const TKRWindowInfo& info)
    : TKFWindoidPart(info, KFWindoidKindDocument)
{
    InitialiseDialogoid();
}

TKFDialogoidPart::~TKFDialogoidPart()
{
    // Only drops the references; taking the bar out of the tree and closing it is the work of
    // Disconnect.
    fButtonBar = nullptr;
    fSavedFirstResponder = nullptr;
}

void TKFDialogoidPart::InitialiseDialogoid()
{
    fOKID = 0;
    fCancelID = 0;
    fWrittenOKID = 0;
    fWrittenCancelID = 0;
    fResultID = 0;
    // The standard pair is the default, so a section without a 'UDft' token gets it even when it
    // lists buttons.
    fUseDefaultButtons = 1;
    fOfferSkipBox = 0;
    fDone = false;
    fAccepted = 0;
    fCloseRequested = 0;
    fButtonsMade = 0;
    fSkipBoxAdded = 0;
    fSkipValue = 0;
    SetKindField(KFWindoidKindDialog);
    TKFButtonBarAdornment::Create(fButtonBar);
    SetAcceptsFirstResponder(true);
}

void TKFDialogoidPart::Create(TKRCountedPtr<TKFDialogoidPart>& out)
{
    TKRCountedPtrOut<TKFDialogoidPart>(&out).AdoptNew(new TKFDialogoidPart);
}

void TKFDialogoidPart::Create(TKRCountedPtr<TKFDialogoidPart>& out, const TKRWindowInfo& info)
{
    TKRCountedPtrOut<TKFDialogoidPart>(&out).AdoptNew(new TKFDialogoidPart(info));
}

// ---- IKRUnknown

KRErr TKFDialogoidPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // IKRUnknown is reached through both base classes. Sending these three calls to the windoid
    // gives both sides one identity and one reference count.
    return TKFWindoidPart::QueryInterface(id, slot);
}

uint32_t TKFDialogoidPart::AddRef() { return TKFWindoidPart::AddRef(); }

uint32_t TKFDialogoidPart::Release() { return TKFWindoidPart::Release(); }

const char* TKFDialogoidPart::GetClassName() { return kClassName; }

IKFWindow* TKFDialogoidPart::AsWindow() { return this; }

// ---- the added operations

bool TKFDialogoidPart::ValidateOK() { return true; }

void TKFDialogoidPart::HandleOK()
{
    // A refused OK leaves the result, the accepted flag and fDone alone, so the run continues.
    if (!ValidateOK())
        return;
    fResultID = fOKID;
    fAccepted = 1;
    fDone = true;
}

void TKFDialogoidPart::HandleCancel()
{
    fResultID = fCancelID;
    fAccepted = 0;
    fDone = true;
}

void TKFDialogoidPart::HandleButton(int32_t id)
{
    fResultID = id;
    // Further buttons count as not accepted; the caller tells them from Cancel by the result id.
    fAccepted = 0;
    fDone = true;
}

// ---- the buttons

void TKFDialogoidPart::SetOKID(int32_t id)
{
    fOKID = id;
    fWrittenOKID = id;
}

void TKFDialogoidPart::SetCancelID(int32_t id)
{
    fCancelID = id;
    fWrittenCancelID = id;
}

void TKFDialogoidPart::MakeButtons()
{
    if (fButtonsMade)
        return;
    if (fUseDefaultButtons) {
        TKRString255 title;
        // Without the first title there are no standard buttons; a later call tries again.
        if (KRGetIndexedStringCurrent(title, KFDialogoidButtonTitlesID, 1) != KRNoErr)
            return;
        // The standard ids replace ids that were read or set before. They are assigned directly,
        // not through SetOKID, so the ids to be written stay as they were.
        fOKID = KFCode("OkBt");
        if (fButtonBar)
            fButtonBar->AddButton(title, fOKID, kAfterTheLastButton);
        // Without a second title the bar has the OK button alone, fCancelID keeps its value and
        // the buttons still count as made.
        if (KRGetIndexedStringCurrent(title, KFDialogoidButtonTitlesID, 2) == KRNoErr) {
            fCancelID = KFCode("CaBt");
            if (fButtonBar)
                fButtonBar->AddButton(title, fCancelID, kAfterTheLastButton);
        }
        fButtonsMade = 1;
        return;
    }
    MakeListedButtons();
}

void TKFDialogoidPart::MakeListedButtons()
{
    for (uint32_t i = 0; i < fTitles.size(); ++i) {
        // Titles and ids are paired by index. With titles A, B, C, ids 10, 20 and nothing preset,
        // A becomes OK with 10, B becomes Cancel with 20 and C gets id 0. Ids beyond the last
        // title make no button.
        const int32_t id = i < fButtonIDs.GetCount() ? fButtonIDs[i] : 0;
        if (!fOKID)
            fOKID = id;
        else if (!fCancelID)
            fCancelID = id;
        if (fButtonBar)
            fButtonBar->AddButton(fTitles[i], id, kAfterTheLastButton);
    }
    if (fButtonBar)
        fButtonBar->LayoutBar(true);
    FitToChildren(false);
    fButtonsMade = 1;
}

void TKFDialogoidPart::RebuildButtonBar()
{
    if (fButtonBar) {
        // The local reference keeps the old bar alive while the member is already null, so code
        // reached from the removal or the close finds no bar. The parent is checked because a bar
        // that was never laid out is not yet a child.
        TKRCountedPtr<TKFButtonBarAdornment> old(fButtonBar);
        fButtonBar = nullptr;
        if (old->GetParentLeafPtr() == this)
            TKFNodePart::RemoveChild(old);
        old->Close();
    }
    TKFButtonBarAdornment::Create(fButtonBar);
    if (GetKind() == KFWindoidKindDialog && fButtonBar) {
        fButtonBar->LayoutBar(true);
        TKRCountedPtr<TKFShadowAdornment> shadow;
        GetShadow(shadow);
        TKFLeafPart* after = shadow ? static_cast<TKFLeafPart*>(shadow.Get()) : this;
        AddContentPartAt(fButtonBar, after, true);
    }
    // The new bar is empty, so the next MakeButtons must be allowed to fill it.
    fButtonsMade = 0;
}

void TKFDialogoidPart::SetButtons(const TKRArray<TKRString*>& titles, const TKRArray<uint32_t>& ids)
{
    fOKID = 0;
    fCancelID = 0;
    // The written ids go to 0 as well. With ids 10 and 20 the buttons use those two, while the
    // stream gets 0 and 0 beside the lists, from which MakeListedButtons can choose them again.
    fWrittenOKID = 0;
    fWrittenCancelID = 0;
    fTitles.clear();
    for (uint32_t i = 0; i < titles.GetCount(); ++i) {
        TKRString255 title;
        // A null entry becomes an empty title instead of being skipped, which keeps later titles
        // in step with their ids.
        if (titles[i])
            title = *titles[i];
        fTitles.push_back(title);
    }
    fButtonIDs.SetCount(0);
    for (uint32_t i = 0; i < ids.GetCount(); ++i)
        if (!fButtonIDs.Append(static_cast<int32_t>(ids[i])))
            KR_THROW(KRErrOutOfMemory);
    RebuildButtonBar();
    // The caller's buttons, whatever 'UDft' says.
    MakeListedButtons();
}

void TKFDialogoidPart::SetUseDefaultButtons(bool flag)
{
    // Only the change from on to off empties the bar, and no listed buttons are made here; that
    // waits for MakeButtons. Turning the flag on leaves existing buttons in place.
    if (fUseDefaultButtons && !flag)
        RebuildButtonBar();
    fUseDefaultButtons = flag;
}

void TKFDialogoidPart::AppendPartBelow(TKFLeafPart* part)
{
    if (!part)
        return;
    // Both sizes are taken before SetSize changes them. With content 200 by 100, an outer size of
    // 210 by 130 and a part of 240 by 30, the width becomes 240, the outer size 250 by 160, and
    // the part runs from (0, 100) to (240, 130). A part narrower than the content is widened to
    // it.
    const TKRPoint content = GetPlatformSize();
    TKRPoint own;
    GetSize(own);
    TKRPoint size;
    part->GetSize(size);
    const int32_t width = std::max(size.x, content.x);
    SetSize(TKRPoint(own.x + width - content.x, own.y + size.y), true, true);
    AddChild(part);
    part->SetBounds(TKRRect(0, content.y, width, content.y + size.y), true, true);
}

// ---- adornments

void TKFDialogoidPart::LayoutAdornments()
{
    TKRCountedPtr<TKFFrameAdornment> frame;
    GetFrame(frame);
    if (frame)
        frame->SetFrameKind(kFrameKind);
    if (GetKind() == KFWindoidKindDialog && fButtonBar) {
        TKRCountedPtr<TKFButtonBarAdornment> bar(fButtonBar);
        // Layout can run again when the bar is already a child, so it is taken out before being
        // added once more.
        if (bar->GetParentLeafPtr() == this)
            TKFNodePart::RemoveChild(bar);
        AddContentPartAt(bar, this, true);
    }
    TKFWindoidPart::LayoutAdornments();
    // The OK button becomes first responder only until the first show is prepared; later layouts
    // leave the current one alone. The buttons must exist by then, or the search finds nothing.
    if (fOKID && !IsFirstShowPrepared())
        if (TKFLeafPart* ok = FindPartByIDPtr(fOKID, nullptr))
            SetFirstResponderPart(ok->AsResponder());
}

void TKFDialogoidPart::CollectAdornments(TKRCountedPtrArray<TKFLeafPart>& list)
{
    TKFWindoidPart::CollectAdornments(list);
    if (fButtonBar)
        list.Append(fButtonBar);
}

TKFLeafPart* TKFDialogoidPart::GetButtonBarPart() { return fButtonBar.Get(); }

void TKFDialogoidPart::Disconnect()
{
    // The windoid goes first and may already have detached the bar, hence the parent check below.
    // A second call finds fButtonBar null and skips the bar.
    TKFWindoidPart::Disconnect();
    if (fButtonBar) {
        TKRCountedPtr<TKFButtonBarAdornment> bar(fButtonBar);
        fButtonBar = nullptr;
        if (bar->GetParentLeafPtr() == this)
            TKFNodePart::RemoveChild(bar);
        bar->Close();
    }
    fSavedFirstResponder = nullptr;
}

// ---- the stream side

uint32_t TKFDialogoidPart::GetSectionKey() { return KFCode("DdPt"); }

void TKFDialogoidPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("OkID"):
        SetOKID(KRReadTokenLong(stream));
        return;
    case KFCode("CnID"):
        SetCancelID(KRReadTokenLong(stream));
        return;
    // Each title and each id has its own token and is appended. Pairing goes by position in the
    // two lists, so all titles may come before all ids, as WriteTokens puts them.
    case KFCode("BtnS"):
        fTitles.push_back(KRReadTokenString(stream));
        return;
    case KFCode("BtnI"):
        if (!fButtonIDs.Append(KRReadTokenLong(stream)))
            KR_THROW(KRErrOutOfMemory);
        return;
    case KFCode("UDft"):
        fUseDefaultButtons = KRReadTokenBool(stream);
        return;
    case KFCode("SkpD"):
        fOfferSkipBox = KRReadTokenBool(stream);
        return;
    default:
        TKFWindoidPart::ReadToken(key, stream);
    }
}

void TKFDialogoidPart::WriteTokens(TKRiostream& stream)
{
    TKFWindoidPart::WriteTokens(stream);
    // The ids the buttons were made with are not the stored ones: 0 stays 0.
    KRWriteLongToken(stream, KFCode("OkID"), fWrittenOKID);
    KRWriteLongToken(stream, KFCode("CnID"), fWrittenCancelID);
    KRWriteBoolToken(stream, KFCode("UDft"), fUseDefaultButtons != 0);
    KRWriteBoolToken(stream, KFCode("SkpD"), fOfferSkipBox != 0);
    for (const TKRString255& title : fTitles)
        KRWriteStringToken(stream, KFCode("BtnS"), title, true);
    for (uint32_t i = 0; i < fButtonIDs.GetCount(); ++i)
        KRWriteLongToken(stream, KFCode("BtnI"), fButtonIDs[i]);
}

void TKFDialogoidPart::ReadSubParts(TKRiostream& stream)
{
    TKFWindoidPart::ReadSubParts(stream);
    // Comes last because MakeButtons depends on the flag, ids and lists from the tokens, and the
    // listed buttons end with a fit to the children, which should already be there.
    MakeButtons();
}
