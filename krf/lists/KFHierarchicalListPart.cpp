// Construction, the settings the owner makes and the 'CLst' section.
#include "lists/KFHierarchicalListPart.h"

#include "KRException.h"
#include "KRTokenValues.h"

const char TKFHierarchicalListPart::kClassName[] = "TKFHierarchicalListPart";

TKFHierarchicalListPart::TKFHierarchicalListPart()
    : fRoot(nullptr), fDrawColumnLines(0), fSelfDrop(0), fDragFlavor(KFHierarchicalDefaultFlavor)
{
    const int16_t ids[4] = {KFHierarchicalCollapsedImageID, KFHierarchicalCollapsedPressedImageID,
                            KFHierarchicalExpandedImageID, KFHierarchicalExpandedPressedImageID};
    for (int32_t i = 0; i < 4; ++i)
        fImages[i].SetImageID(ids[i], KRNoTintIndex, 1.0f, 1.0f);
    if (!fColumnStarts.Append(KFHierarchicalDefaultColumnStart))
        KR_THROW(KRErrOutOfMemory);
}

void TKFHierarchicalListPart::Create(TKRCountedPtr<TKFHierarchicalListPart>& out)
{
    TKRCountedPtrOut<TKFHierarchicalListPart>(&out).AdoptNew(new TKFHierarchicalListPart);
}

TKFHierarchicalListPart::~TKFHierarchicalListPart()
{
    delete fRoot;
    fRoot = nullptr;
}

const char* TKFHierarchicalListPart::GetClassName() { return kClassName; }

// ---- the owner's settings

void TKFHierarchicalListPart::SetDrawColumnLines(bool draw)
{
    fDrawColumnLines = draw;
    Invalidate();
}

void TKFHierarchicalListPart::SetColumnStarts(const TKRArray<int32_t>& starts)
{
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
        if (count < 0)
            KRThrow(KRErrBadFormat, KFHierarchicalListPartSourcePath, __LINE__);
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
    KRWriteLongToken(stream, KFCode("NClm"), count);
    KRWriteLongArrayToken(stream, KFCode("CSrt"), count, fColumnStarts.GetStorage());
    KRWriteBoolToken(stream, KFCode("DrwL"), fDrawColumnLines != 0);
    KRWriteKeyToken(stream, KFCode("DrgF"), fDragFlavor);
    KRWriteBoolToken(stream, KFCode("SlfD"), fSelfDrop != 0);
}
