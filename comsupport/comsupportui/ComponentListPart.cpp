// The component list's entry and the list.
#include "comsupportui/ComponentListPart.h"

#include "comsupportui/ComponentUIPart.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// The one bit of the part's multiple-value state that is tested here; other bits do not count.
constexpr uint8_t kMultipleValueMode = 0x04;

} // namespace

bool KRInMultipleValueMode(TKFLeafPart* part)
{
    return part && (part->GetMultipleValueState() & kMultipleValueMode) != 0;
}

// ---- the entry

const char TComponentListPartElement::kClassName[] = "TComponentListPartElement";

TComponentListPartElement::TComponentListPartElement() = default;

TComponentListPartElement::~TComponentListPartElement() { fComponents.Clear(); }

void TComponentListPartElement::Create(TKRCountedPtr<TComponentListPartElement>& out)
{
    TKRCountedPtrOut<TComponentListPartElement>(&out).AdoptNew(new TComponentListPartElement);
}

const char* TComponentListPartElement::GetClassName() { return kClassName; }

IComponentParameters* TComponentListPartElement::ComponentAt(uint32_t index) const
{
    return index < fComponents.GetCount() ? fComponents[index] : nullptr;
}

TComponentUIPart* TComponentListPartElement::GetContentUIPartPtr() const
{
    // Null both when there is no content and when the content is some other kind of part, so
    // callers test the result.
    return dynamic_cast<TComponentUIPart*>(GetContentPartPtr());
}

void TComponentListPartElement::SetComponent(IComponentParameters* component)
{
    // Emptied before the checks, so a refused component or a clone that yields nothing also
    // removes the old one.
    fComponents.Clear();
    if (!component || KRInMultipleValueMode(this))
        return;
    TKRCountedPtr<IComponentParameters> copy;
    component->Clone(&copy);
    if (!copy)
        return;
    fComponents.Append(copy.Get());
    // The interface part is given the copy held here, not the caller's object, so the caller's
    // component stays out of the interface's reach.
    if (TComponentUIPart* ui = GetContentUIPartPtr())
        ui->SetComponent(copy.Get(), true, nullptr, false);
}

void TComponentListPartElement::GetComponent(TKRCountedPtr<IComponentParameters>& out)
{
    // Cleared first, so every early return hands back null instead of what the caller had in out.
    out = nullptr;
    if (KRInMultipleValueMode(this) || fComponents.GetCount() == 0 || !fComponents[0])
        return;
    fComponents[0]->Clone(&out);
}

void TComponentListPartElement::SetCollapseState(int32_t state, bool redraw)
{
    // Any state other than collapsed counts as shown, so the held components are told true for it.
    const bool shown = state != KFCollapseStateCollapsed;
    for (uint32_t i = 0; i < fComponents.GetCount(); ++i)
        if (fComponents[i])
            fComponents[i]->SetOption0(shown);
    TKFSelectableCollapsiblePart::SetCollapseState(state, redraw);
}

// ---- the list

const char TComponentListPart::kClassName[] = "TComponentListPart";

TComponentListPart::TComponentListPart() = default;

TComponentListPart::~TComponentListPart() { fDropOwner = nullptr; }

void TComponentListPart::Create(TKRCountedPtr<TComponentListPart>& out)
{
    TKRCountedPtrOut<TComponentListPart>(&out).AdoptNew(new TComponentListPart);
}

void TComponentListPart::FindDropTarget(const TKRPoint& point, TKFDropArea* current,
                                        TKFDropCandidate* candidate, uint32_t& flavor,
                                        TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    // With no place for the answer nothing is looked up, and flavor and accept keep their values.
    if (!out)
        return;
    *out = nullptr;
    if (!fDropOwner)
        return;
    // The two parts have separate coordinate systems, so the point goes up to the root's
    // coordinates and from there down into the owner's. The caller's point is not altered.
    TKRPoint there = point;
    LocalToRootPoint(there);
    fDropOwner->RootToLocalPoint(there);
    fDropOwner->FindDropTarget(there, current, candidate, flavor, out, accept);
}
