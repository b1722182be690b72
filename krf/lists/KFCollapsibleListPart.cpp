/*
 * Keeps an ordered array of sections beside the child list that the stacking part owns. Inserting
 * puts the section among the children first and then into fParts. Removing takes it out of both,
 * and RemoveChild does the same for a section that leaves the children by another way. The entries
 * are bare pointers, so one must go before its section can be freed. Joining sets the section's
 * owner link to this list; leaving, Disconnect and destruction clear it.
 */
#include "lists/KFCollapsibleListPart.h"

#include "KRException.h"

const char TKFCollapsibleListPart::kClassName[] = "TKFCollapsibleListPart";

TKFCollapsibleListPart::TKFCollapsibleListPart() { SetErasesBackground(false); }

void TKFCollapsibleListPart::Create(TKRCountedPtr<TKFCollapsibleListPart>& out)
{
    TKRCountedPtrOut<TKFCollapsibleListPart>(&out).AdoptNew(new TKFCollapsibleListPart);
}

TKFCollapsibleListPart::~TKFCollapsibleListPart()
{
    // A section that outlives the list must not reach it through its owner link.
    ReleaseSections();
}

// Both bases bring these three counting calls, so each is overridden once here and forwarded. A
// pointer of either kind then works on the same count.
KRErr TKFCollapsibleListPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFStackingPart::QueryInterface(id, slot);
}

uint32_t TKFCollapsibleListPart::AddRef() { return TKFStackingPart::AddRef(); }

uint32_t TKFCollapsibleListPart::Release() { return TKFStackingPart::Release(); }

const char* TKFCollapsibleListPart::GetClassName() { return kClassName; }

int32_t TKFCollapsibleListPart::IndexOf(TKFCollapsiblePart* part) const
{
    for (uint32_t i = 0; i < fParts.GetCount(); ++i)
        if (fParts[i] == part)
            return static_cast<int32_t>(i);
    return -1;
}

void TKFCollapsibleListPart::ReleaseSections()
{
    // The owner test leaves alone a section whose link already names another list.
    for (uint32_t i = 0; i < fParts.GetCount(); ++i)
        if (fParts[i]->GetOwnerList() == AsList())
            fParts[i]->SetOwnerList(nullptr);
}

// ---- the list

void TKFCollapsibleListPart::InsertCollapsiblePart(IKFCollapsiblePart* part, int32_t index)
{
    if (!part)
        return;
    TKFCollapsiblePart* section = TKFCollapsiblePart::FromInterface(part);
    // Holds the section while it changes parents, since fParts would not keep it alive.
    TKRCountedPtr<TKFLeafPart> keep(section);
    int32_t count = CountCollapsibleParts();
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    // Children that are not sections keep their places.
    if (index == 0 || count == 0)
        InsertChild(section, this);
    else
        InsertChild(section, fParts[static_cast<uint32_t>(index - 1)]);
    // A section of this list left it on the way and the list is shorter now.
    count = CountCollapsibleParts();
    // With three sections, moving the first to index 3 places it after the third child; its old
    // entry is gone by now, so the count is 2 and the index drops to 2, again the end.
    if (index > count)
        index = count;
    if (!fParts.InsertAt(static_cast<uint32_t>(index), section))
        KR_THROW(KRErrOutOfMemory);
    section->SetOwnerList(AsList());
    AlignCollapsibleHeaders();
}

void TKFCollapsibleListPart::RemoveCollapsiblePart(IKFCollapsiblePart* part)
{
    if (!part)
        return;
    TKFCollapsiblePart* section = TKFCollapsiblePart::FromInterface(part);
    // The section is still asked for its owner after RemoveChild, which may drop the last other
    // reference.
    TKRCountedPtr<TKFLeafPart> keep(section);
    const int32_t at = IndexOf(section);
    if (at >= 0)
        fParts.RemoveElements(static_cast<uint32_t>(at), 1);
    // The entry taken out above is no longer found by RemoveChild's own search, so the owner link
    // is cleared below instead.
    RemoveChild(section);
    // A removed section leaves its invalidation and its clicks to no list.
    if (section->GetOwnerList() == AsList())
        section->SetOwnerList(nullptr);
}

void TKFCollapsibleListPart::RemoveCollapsiblePartAt(int32_t index)
{
    IKFCollapsiblePart* part = GetCollapsiblePart(index);
    if (!part)
        return;
    TKRCountedPtr<IKFCollapsiblePart> held(part);
    RemoveCollapsiblePart(part);
}

int32_t TKFCollapsibleListPart::IndexOfCollapsiblePart(IKFCollapsiblePart* part)
{
    return part ? IndexOf(TKFCollapsiblePart::FromInterface(part)) : -1;
}

IKFCollapsiblePart* TKFCollapsibleListPart::GetCollapsiblePart(int32_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= fParts.GetCount())
        return nullptr;
    // The caller gets a bare pointer with no reference added, good only while the section stays
    // alive.
    return fParts[static_cast<uint32_t>(index)]->AsCollapsible();
}

int32_t TKFCollapsibleListPart::CountCollapsibleParts()
{
    return static_cast<int32_t>(fParts.GetCount());
}

IKFCollapsiblePart* TKFCollapsibleListPart::FindByContentPart(IKFPart* part)
{
    // Refused before the search because a section without content also answers null and would
    // match.
    if (!part)
        return nullptr;
    for (uint32_t i = 0; i < fParts.GetCount(); ++i) {
        TKRCountedPtr<IKFPart> content;
        fParts[i]->GetContentPart(content);
        if (content.Get() == part)
            return fParts[i]->AsCollapsible();
    }
    return nullptr;
}

void TKFCollapsibleListPart::SetPartCollapseState(int32_t index, int32_t state)
{
    if (IKFCollapsiblePart* part = GetCollapsiblePart(index))
        part->SetCollapseState(state, true);
}

void TKFCollapsibleListPart::TogglePart(int32_t index)
{
    if (IKFCollapsiblePart* part = GetCollapsiblePart(index))
        part->ToggleCollapseState(true);
}

void TKFCollapsibleListPart::SetAllCollapseStates(int32_t state)
{
    // A section's new size restacks the column, which does not change the list.
    for (uint32_t i = 0; i < fParts.GetCount(); ++i)
        fParts[i]->SetCollapseState(state, true);
}

void TKFCollapsibleListPart::RegisterCollapsiblePart(IKFCollapsiblePart* part)
{
    if (!part)
        return;
    TKFCollapsiblePart* section = TKFCollapsiblePart::FromInterface(part);
    // The list holds no reference: only a child is kept alive for it.
    if (section->GetParentLeafPtr() != this)
        return;
    if (!fParts.Append(section))
        KR_THROW(KRErrOutOfMemory);
    section->SetOwnerList(AsList());
}

// ---- the part side

void TKFCollapsibleListPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&,
                                             TKRPlatformEvent*)
{
    // The same pair that a section gives back for a click that toggled it.
    result = TKFFlagPair(true, true);
}

void TKFCollapsibleListPart::RemoveChild(TKFLeafPart* part)
{
    // The list's pointers hold no reference: a section that leaves may be freed next.
    for (uint32_t i = fParts.GetCount(); i-- > 0;) {
        TKFCollapsiblePart* section = fParts[i];
        // Any child can arrive here, so the section is compared as a leaf part instead of casting
        // the argument down.
        if (static_cast<TKFLeafPart*>(section) != part)
            continue;
        // Going from the end, a removal shifts only entries already looked at. The loop does not
        // stop at the first match, so a section registered twice leaves no pointer behind.
        fParts.RemoveElements(i, 1);
        if (section->GetOwnerList() == AsList())
            section->SetOwnerList(nullptr);
    }
    TKFStackingPart::RemoveChild(part);
}

void TKFCollapsibleListPart::Disconnect()
{
    // The links are cleared first, while the children are still connected, because the bare
    // pointers in fParts must be followed to do it.
    ReleaseSections();
    TKFStackingPart::Disconnect();
}
