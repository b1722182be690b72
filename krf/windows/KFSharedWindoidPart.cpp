// Shared windoids: one placement per family for the whole run, handed on from the
// windoid hidden last to the next one shown, and the family's preference record kept
// by the application.
#include "KRException.h"
#include "KRTokenValues.h"
#include "core/KFApplicationLink.h"
#include "core/KFCode.h"
#include "windows/KFWindoidPart.h"

namespace {

// The array is built on first use and shared by every windoid of the run; records are added in
// SyncWithFamily and none is removed here.
TKRValueArray<TKFSharedWindoidState>& FamilyStates()
{
    static TKRValueArray<TKFSharedWindoidState> states;
    return states;
}

constexpr uint32_t kNoFamilyCode = KFCode("****");

} // namespace

// The answer points into the array itself, so use it before another record is appended. Null means
// the family has no record yet.
TKFSharedWindoidState* KFFindSharedWindoidState(uint32_t family)
{
    TKRValueArray<TKFSharedWindoidState>& states = FamilyStates();
    for (uint32_t i = 0; i < states.GetCount(); ++i)
        if (states[i].family == family)
            return &states[i];
    return nullptr;
}

uint32_t KFCountSharedWindoidStates() { return FamilyStates().GetCount(); }

const char TKFSharedWindoidPart::kClassName[] = "TKFSharedWindoidPart";

// No family is given here; a 'Faml' token can supply it in ReadToken.
TKFSharedWindoidPart::TKFSharedWindoidPart(int32_t kind) : TKFWindoidPart(kind)
{
    SetPrefsKeptByApplication(true);
    SetKeepsWhollyInside(true);
}

TKFSharedWindoidPart::TKFSharedWindoidPart(const TKRWindowInfo& info, int32_t kind,
                                           uint32_t family)
    : TKFWindoidPart(info, kind), fFamily(family)
{
    SetPrefsKeptByApplication(true);
    SetKeepsWhollyInside(true);
}

void TKFSharedWindoidPart::Create(TKRCountedPtr<TKFSharedWindoidPart>& out)
{
    TKRCountedPtrOut<TKFSharedWindoidPart>(&out).AdoptNew(
        new TKFSharedWindoidPart(KFWindoidKindDocument));
}

void TKFSharedWindoidPart::Create(TKRCountedPtr<TKFSharedWindoidPart>& out,
                                  const TKRWindowInfo& info, int32_t kind, uint32_t family)
{
    TKRCountedPtrOut<TKFSharedWindoidPart>(&out).AdoptNew(
        new TKFSharedWindoidPart(info, kind, family));
}

const char* TKFSharedWindoidPart::GetClassName() { return kClassName; }

void TKFSharedWindoidPart::SaveSharedState(TKFSharedWindoidState& record)
{
    record.family = fFamily;
    GetPosition(record.position);
    record.defaultPositionFlags = GetDefaultPositionFlags();
    record.positionOffset = GetPositionOffset();
    record.classByte = 0;
}

void TKFSharedWindoidPart::RestoreSharedState(const TKFSharedWindoidState& record)
{
    // The active flags are cleared on both sides of SetPosition, so none is set during the move
    // and none is left afterwards, whatever the move does to them.
    SetActivePositionFlags(0);
    SetPosition(record.position, true, false);
    SetActivePositionFlags(0);
    SetDefaultPositionFlags(record.defaultPositionFlags);
    SetPositionOffset(record.positionOffset);
    LayoutAdornments();
}

// With restore the windoid takes the family's placement, otherwise it stores its own there. Family
// 0 shares nothing.
void TKFSharedWindoidPart::SyncWithFamily(bool restore, bool addWhenMissing)
{
    if (fFamily == 0)
        return;
    if (TKFSharedWindoidState* record = KFFindSharedWindoidState(fFamily)) {
        if (restore)
            RestoreSharedState(*record);
        else
            SaveSharedState(*record);
        return;
    }
    // The first windoid of a family finds no record to restore, so its own placement becomes the
    // record, provided its first show has been prepared.
    if (!addWhenMissing || !IsFirstShowPrepared())
        return;
    TKFSharedWindoidState state{};
    SaveSharedState(state);
    if (!FamilyStates().Append(state))
        KR_THROW(KRErrOutOfMemory);
}

void TKFSharedWindoidPart::Show(bool show, bool activate)
{
    const bool wasShown = IsShown();
    TKFWindoidPart::Show(show, activate);
    // Only a real change of visibility syncs. Showing a windoid that is already shown would
    // otherwise move it back to the recorded position.
    if (IsShown() != wasShown)
        SyncWithFamily(show, true);
}

TKFOwner* TKFSharedWindoidPart::GetPrefsOwner() { return KFGetApplicationOwner(); }

// The key is the family, not the single windoid, so members of one family name the same preference
// record.
uint32_t TKFSharedWindoidPart::GetPrefsKey() { return fFamily; }

void TKFSharedWindoidPart::WritePrefTokens(TKRiostream& stream)
{
    // A shown windoid stores its current placement first and a hidden one takes over the family's,
    // so what is written follows the family's latest placement. A missing record is not added
    // here.
    SyncWithFamily(!IsShown(), false);
    TKFWindoidPart::WritePrefTokens(stream);
}

void TKFSharedWindoidPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("Faml")) {
        TKFWindoidPart::ReadToken(key, stream);
        return;
    }
    // The code '****' stands for no family and becomes 0, which turns the syncing off.
    const uint32_t family = KRReadTokenKey(stream);
    fFamily = family == kNoFamilyCode ? 0 : family;
}

void TKFSharedWindoidPart::WriteTokens(TKRiostream& stream)
{
    TKFWindoidPart::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("Faml"), fFamily);
}
