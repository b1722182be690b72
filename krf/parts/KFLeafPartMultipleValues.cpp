// The multiple-value state of a part and its marker: the mode, the passes in which an
// owner gives a part the values of several edited objects, and the gate through which
// every value of a value part goes. In a pass a part keeps its first value and turns
// mixed when another value changes it; at the end it redraws and tells its listeners
// once, as the pass asked.
#include "parts/KFLeafPart.h"

namespace {

constexpr uint8_t kTakesPartInMode = KFMultipleValueTakesPart | KFMultipleValueMode;
// What switching the mode off leaves.
constexpr uint8_t kKeptWhenOff = KFMultipleValueTakesPart | KFMultipleValueKeepsTaking;
// What a new pass keeps.
constexpr uint8_t kKeptByPass = kKeptWhenOff | KFMultipleValueMode;

} // namespace

void TKFLeafPart::SetMarked(uint8_t flag) { fMarker = flag; }

uint8_t TKFLeafPart::IsMarked() { return fMarker; }

IKFPart* TKFLeafPart::FindMarkedAncestor()
{
    for (TKFLeafPart* p = fParent.Get(); p; p = p->fParent.Get())
        if (p->IsMarked() != 0)
            return p->AsPart();
    return nullptr;
}

void TKFLeafPart::SetMultipleValueMode(bool on)
{
    if (on == IsMultipleValueMode())
        return;
    if (!on)
        fMultipleValueState &= kKeptWhenOff;
    else if (fMultipleValueState & KFMultipleValueTakesPart)
        fMultipleValueState |= KFMultipleValueMode;
}

bool TKFLeafPart::IsMultipleValueMode() { return (fMultipleValueState & KFMultipleValueMode) != 0; }

bool TKFLeafPart::GetStateBit2() { return (fMultipleValueState & (1u << 2)) != 0; }

bool TKFLeafPart::IsMixedValue() { return (fMultipleValueState & KFMultipleValueMixed) != 0; }

void TKFLeafPart::SetMixedValue()
{
    SetMultipleValueMode(true);
    fMultipleValueState |= KFMultipleValueMixed;
}

void TKFLeafPart::BeginMultipleValuePass()
{
    if ((fMultipleValueState & kTakesPartInMode) != kTakesPartInMode)
        return;
    fMultipleValueState =
        static_cast<uint8_t>((fMultipleValueState & kKeptByPass) | KFMultipleValuePassRunning |
                             KFMultipleValueFirstToCome);
}

void TKFLeafPart::EndMultipleValuePass(uint32_t type)
{
    if ((fMultipleValueState & kTakesPartInMode) != kTakesPartInMode)
        return;
    fMultipleValueState &= static_cast<uint8_t>(~KFMultipleValuePassRunning);
    const uint8_t state = fMultipleValueState;
    if (!(state & (KFMultipleValueInvalidate | KFMultipleValueNotify | KFMultipleValueMixed)))
        return;
    ValueChanged(type, (state & KFMultipleValueInvalidate) != 0,
                 (state & KFMultipleValueNotify) != 0);
    fMultipleValueState &=
        static_cast<uint8_t>(~(KFMultipleValueInvalidate | KFMultipleValueNotify));
}

void TKFLeafPart::SetMultipleValueFlag(uint8_t flag, bool on)
{
    if (on)
        fMultipleValueState |= flag;
    else
        fMultipleValueState &= static_cast<uint8_t>(~flag);
}

// ---- the gate

void TKFLeafPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    // The own-input pass holds for one value: what that value sets off (an owner that
    // runs a pass on hearing of it) goes through the gate again.
    const bool own = fOwnValue != 0;
    fOwnValue = 0;
    if (own || (fMultipleValueState & kTakesPartInMode) != kTakesPartInMode) {
        ApplyValue(value, type, invalidate, notify);
        return;
    }
    if (!(fMultipleValueState & KFMultipleValuePassRunning))
        return;
    if ((fMultipleValueState & KFMultipleValueMixed) &&
        !(fMultipleValueState & KFMultipleValueKeepsTaking))
        return;
    const bool changed = StoreValue(value, type);
    uint8_t state = fMultipleValueState;
    if (changed && !(state & KFMultipleValueFirstToCome))
        state |= KFMultipleValueMixed;
    else
        state &= static_cast<uint8_t>(~KFMultipleValueMixed);
    state &= static_cast<uint8_t>(~KFMultipleValueFirstToCome);
    if (changed && invalidate)
        state |= KFMultipleValueInvalidate;
    if (changed && notify)
        state |= KFMultipleValueNotify;
    fMultipleValueState = state;
}

void TKFLeafPart::ApplyValue(const void*, uint32_t, bool, bool) {}

bool TKFLeafPart::StoreValue(const void*, uint32_t) { return false; }

void TKFLeafPart::ValueChanged(uint32_t, bool, bool) {}
