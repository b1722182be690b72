/*
 * Lets an image part stand as a drop target by switching between two image records and turning a
 * drop into a message. While a drag is on offer, the part matches the drag's flavours against its
 * own list and hands out a new handler bound to the one match. The handler then switches the
 * part's highlight and, on a drop, passes a record up the chain. The accepted list must be filled
 * beforehand, since an empty one declines every drag.
 */
#include "editors/support/QMImageDropOnPart.h"

#include "KRException.h"
#include "KRUIImage.h"
#include "core/KFResponder.h"
#include "parts/KFDragDrop.h"

const char TQMImageDropOnPart::kClassName[] = "TQMImageDropOnPart";

TQMImageDropOnPart::TQMImageDropOnPart() : fHighlight(0), fNormalID(0), fHighlightID(0) {}

TQMImageDropOnPart::~TQMImageDropOnPart() = default;

void TQMImageDropOnPart::Create(TKRCountedPtr<TQMImageDropOnPart>& out)
{
    TKRCountedPtrOut<TQMImageDropOnPart>(&out).AdoptNew(new TQMImageDropOnPart);
}

const char* TQMImageDropOnPart::GetClassName() { return kClassName; }

void TQMImageDropOnPart::AcceptFlavor(uint32_t flavor)
{
    if (!fAccepted.Append({flavor, 0}))
        KR_THROW(KRErrOutOfMemory);
}

void TQMImageDropOnPart::SetNormalImageID(int16_t id)
{
    fNormalID = id;
    fNormal.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    // Changing the record alone does not hand it on to the image part, so the one the current flag
    // selects is set again.
    SetDropHighlight(fHighlight != 0);
    Invalidate();
}

void TQMImageDropOnPart::SetHighlightImageID(int16_t id)
{
    fHighlightID = id;
    fHighlighted.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    SetDropHighlight(fHighlight != 0);
    Invalidate();
}

void TQMImageDropOnPart::SetDropHighlight(bool flag)
{
    fHighlight = flag;
    SetImageDisplay(flag ? fHighlighted : fNormal);
}

void TQMImageDropOnPart::ReadSubParts(TKRiostream& stream)
{
    TKFImagePart::ReadSubParts(stream);
    SetImageID(fNormalID);
}

void TQMImageDropOnPart::OfferDropArea(const TKRPoint&, TKFDropCandidate* candidate,
                                       uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool&)
{
    if (!out || !candidate)
        return;
    TKRArray<uint32_t> offered;
    candidate->GetFlavors(offered);
    // The part's order decides, not the drag's: with A then B accepted, a drag offering B and A
    // yields A. Without a match, flavor and out stay untouched.
    for (uint32_t i = 0; i < fAccepted.GetCount(); ++i) {
        if (!KFFlavorListContains(offered, fAccepted[i].flavor))
            continue;
        flavor = fAccepted[i].flavor;
        TKRCountedPtrOut<TKFDropArea>(out).AdoptNew(new TQMImageDropHandler(this, flavor));
        return;
    }
}

// ---- the handler

TQMImageDropHandler::TQMImageDropHandler(TQMImageDropOnPart* part, uint32_t flavor)
    : TKFDropArea(part), fPart(part), fFlavor(flavor)
{
}

TQMImageDropHandler::~TQMImageDropHandler() = default;

bool TQMImageDropHandler::CanAccept(TKFDropCandidate* candidate, uint32_t, const TKRPoint&)
{
    if (!candidate)
        return false;
    TKRArray<uint32_t> offered;
    candidate->GetFlavors(offered);
    return KFFlavorListContains(offered, fFlavor);
}

void TQMImageDropHandler::DropAreaHighlight(bool on) { fPart->SetDropHighlight(on); }

void TQMImageDropHandler::DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool,
                                         const TKRPoint&)
{
    if (flavor != fFlavor || !candidate)
        return;
    void* data = nullptr;
    candidate->GetFlavorData(flavor, 0, data);
    // The record lives on this stack frame, so a receiver must not keep its address after the
    // message returns.
    QMImageDropRecord record = {fPart->GetPartID(), flavor, data};
    KFPassMessageToNext(fPart.Get(), QMImageDropMessage, fPart.Get(),
                        reinterpret_cast<intptr_t>(&record));
}
