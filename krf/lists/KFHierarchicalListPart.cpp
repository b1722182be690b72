// Construction, the settings the owner makes and the 'CLst' section.
#include "lists/KFHierarchicalListPart.h"

#include "KRException.h"
#include "KRTokenValues.h"
#include "core/KFEditorBuild.h"

// {0FFB36A8-7AD4-49F9-8C70-B3C58A4C436F}
const KRInterfaceId g_KFHierarchicalListPartInterfaceID =
    KRMakeInterfaceId(0x0FFB36A8, 0x7AD4, 0x49F9, 0x8C, 0x70, 0xB3, 0xC5, 0x8A, 0x4C, 0x43, 0x6F);
// {6A464090-72FE-4B90-A7FF-9530438B128C}
const KRInterfaceId g_KFHierarchicalListPartClassID =
    KRMakeInterfaceId(0x6A464090, 0x72FE, 0x4B90, 0xA7, 0xFF, 0x95, 0x30, 0x43, 0x8B, 0x12, 0x8C);

const char TKFHierarchicalListPart::kClassName[] = "TKFHierarchicalListPart";

// A new part has no root and an empty selection. The flags and the flavour set here are also what
// a part read from a stream keeps for any token its section lacks.
TKFHierarchicalListPart::TKFHierarchicalListPart()
    : fRoot(nullptr), fDrawColumnLines(0), fSelfDrop(0), fShowRoot(1), fMultipleSelection(1),
      fDragFlavor(KFHierarchicalDefaultFlavor), fHoverDeadline(0), fHoverItem(nullptr)
{
    // The editor's form shows no pressed expander: the plain images stand in for them.
    const bool editor = KFIsEditorBuild();
    // The order must match KFHierarchicalCollapsed to KFHierarchicalExpandedPressed, since those
    // values index fImages.
    const int16_t ids[4] = {
        KFHierarchicalCollapsedImageID,
        editor ? KFHierarchicalCollapsedImageID : KFHierarchicalCollapsedPressedImageID,
        KFHierarchicalExpandedImageID,
        editor ? KFHierarchicalExpandedImageID : KFHierarchicalExpandedPressedImageID};
    for (int32_t i = 0; i < 4; ++i)
        fImages[i].SetImageID(ids[i], KRNoTintIndex, 1.0f, 1.0f);
    // One column to begin with. The editor's starts count from the indent edge, 10 x depth + 25,
    // so its 0 puts a root's text at 25, the same x as the plain form's 25.
    if (!fColumnStarts.Append(editor ? KFHierarchicalEditorDefaultColumnStart
                                     : KFHierarchicalDefaultColumnStart))
        KR_THROW(KRErrOutOfMemory);
}

void TKFHierarchicalListPart::Create(TKRCountedPtr<TKFHierarchicalListPart>& out)
{
    TKRCountedPtrOut<TKFHierarchicalListPart>(&out).AdoptNew(new TKFHierarchicalListPart);
}

TKFHierarchicalListPart::~TKFHierarchicalListPart()
{
    // Deleting the root takes the whole tree with it. It happens in the body because the items
    // point at fColumnStarts and fImages, which are destroyed only after the body ends.
    delete fRoot;
    fRoot = nullptr;
}

// The identifier decides the type of counted pointer that slot must address. The two cases are not
// interchangeable: the interface is a second base, so its address within the part differs from the
// part's own.
KRErr TKFHierarchicalListPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (KFIsEditorBuild()) {
        if (id == g_KFHierarchicalListPartInterfaceID) {
            if (!slot)
                return KRErrBadParameter;
            KRAssignCountedRef<IKFHierarchicalListPart>(
                static_cast<TKRCountedPtr<IKFHierarchicalListPart>*>(slot)->GetCell(), this);
            return KRNoErr;
        }
        if (id == g_KFHierarchicalListPartClassID) {
            if (!slot)
                return KRErrBadParameter;
            KRAssignCountedRef<TKFHierarchicalListPart>(
                static_cast<TKRCountedPtr<TKFHierarchicalListPart>*>(slot)->GetCell(), this);
            return KRNoErr;
        }
    }
    return TKFLeafPart::QueryInterface(id, slot);
}

// Both bases descend from IKRUnknown. Overriding here sends references taken through either side
// to the one count kept by the leaf part.
uint32_t TKFHierarchicalListPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFHierarchicalListPart::Release() { return TKFLeafPart::Release(); }

const char* TKFHierarchicalListPart::GetClassName() { return kClassName; }

void TKFHierarchicalListPart::SetShowRoot(bool show)
{
    fShowRoot = show;
    // The root keeps its own copy of the flag, so both must change together. Without a root only
    // the part's flag is set.
    if (fRoot)
        fRoot->shown = show;
}

// ---- the owner's settings

void TKFHierarchicalListPart::SetDrawColumnLines(bool draw)
{
    fDrawColumnLines = draw;
    Invalidate();
}

void TKFHierarchicalListPart::SetColumnStarts(const TKRArray<int32_t>& starts)
{
    // Items refer to this one array instead of holding copies, so the new starts reach the whole
    // tree without a walk over it.
    fColumnStarts = starts;
    Invalidate();
}

// ---- the 'CLst' section

uint32_t TKFHierarchicalListPart::GetSectionKey() { return KFCode("CLst"); }

void TKFHierarchicalListPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("NClm"): {
        const int32_t count = KRReadTokenLong(stream);
        // Checked before the cast, which would turn -1 into 4294967295 columns.
        if (count < 0)
            KRThrow(KRErrBadFormat, KFHierarchicalListPartSourcePath, __LINE__);
        // Growing from 3 to 5 clears entries 3 and 4 and keeps 0 to 2; when shrinking, the loop
        // does not run.
        const uint32_t before = fColumnStarts.GetCount();
        if (!fColumnStarts.SetCount(static_cast<uint32_t>(count)))
            KR_THROW(KRErrOutOfMemory);
        // A count that shrank and grows again must not bring old starts back.
        for (uint32_t i = before; i < fColumnStarts.GetCount(); ++i)
            fColumnStarts[i] = 0;
        return;
    }
    case KFCode("CSrt"): {
        // As many numbers as there are columns now: read before 'NClm', one.
        const uint32_t count = fColumnStarts.GetCount();
        // Read into a temporary first, so a read that throws leaves the present starts untouched.
        TKRArray<int32_t> starts;
        if (!starts.SetCount(count))
            KR_THROW(KRErrOutOfMemory);
        KRReadTokenLongArray(stream, static_cast<int32_t>(count), starts.GetStorage());
        for (uint32_t i = 0; i < count; ++i)
            fColumnStarts[i] = starts[i];
        return;
    }
    case KFCode("DrwL"):
        fDrawColumnLines = KRReadTokenBool(stream);
        return;
    case KFCode("DrgF"):
        fDragFlavor = KRReadTokenKey(stream);
        return;
    case KFCode("SlfD"):
        fSelfDrop = KRReadTokenBool(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFHierarchicalListPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    const int32_t count = static_cast<int32_t>(fColumnStarts.GetCount());
    // The count has to precede the starts, because reading 'CSrt' takes its length from the array
    // that 'NClm' has sized.
    KRWriteLongToken(stream, KFCode("NClm"), count);
    KRWriteLongArrayToken(stream, KFCode("CSrt"), count, fColumnStarts.GetStorage());
    KRWriteBoolToken(stream, KFCode("DrwL"), fDrawColumnLines != 0);
    KRWriteKeyToken(stream, KFCode("DrgF"), fDragFlavor);
    KRWriteBoolToken(stream, KFCode("SlfD"), fSelfDrop != 0);
}
