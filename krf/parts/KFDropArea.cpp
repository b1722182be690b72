/*
 * Keeps a drop area and its owner part's list in step: construction, SetOwnerPart and destruction
 * pair the fOwnerPart pointer with AddDropArea or RemoveDropArea, and the default answers refuse
 * every drop.
 */
#include "parts/KFDropArea.h"

#include "parts/KFLeafPart.h"

TKFDropArea::TKFDropArea(TKFLeafPart* owner) : fOwnerPart(owner)
{
    if (owner)
        owner->AddDropArea(this);
}

KRErr TKFDropArea::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TKFDropArea::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKFDropArea::Release() { return TKRCountedObject::Release(); }

TKFDropArea::~TKFDropArea()
{
    // Null after ClearOwnerPart, so an area that outlives its part does not reach into it here.
    if (fOwnerPart)
        fOwnerPart->RemoveDropArea(this);
}

void TKFDropArea::DropAreaHighlight(bool) {}

bool TKFDropArea::HasSameOwner(TKFDropArea* other)
{
    // Two areas without an owner compare as equal too, null matching null.
    return other != nullptr && other->GetOwnerPart() == GetOwnerPart();
}

void TKFDropArea::DropAreaAccept(TKFDropCandidate*, uint32_t, bool, const TKRPoint&) {}

TKFLeafPart* TKFDropArea::GetOwnerPart() { return fOwnerPart; }

void TKFDropArea::SetOwnerPart(IKFPart* part)
{
    // Leaving the old list first: the old owner would otherwise keep a pointer to this
    // area after it is freed.
    if (fOwnerPart)
        fOwnerPart->RemoveDropArea(this);
    fOwnerPart = TKFLeafPart::FromPart(part);
    if (fOwnerPart)
        fOwnerPart->AddDropArea(this);
}

bool TKFDropArea::CanAccept(TKFDropCandidate*, uint32_t, const TKRPoint&) { return false; }
