// The slider's section 'TSld': the node part's tokens, the binding, the thumbs and the
// display options, and the older single-thumb keys when reading.
#include "KRException.h"
#include "KRTokenValues.h"
#include "controls/KFBasicSliderPart.h"

namespace {

constexpr uint32_t kValueCount = 5;
// A longer, negative or NaN snap in a record is read as 0.
constexpr float kLongestSnap = 100.0f;
// More thumbs than anyone drags: a larger count in a record is damage, and honoured it
// would make arrays of that many entries and lay every thumb out at each load.
constexpr int32_t kMostThumbsRead = 256;

} // namespace

uint32_t TKFSlider::GetSectionKey() { return KFCode("TSld"); }

// The thumb count is written before the values because ReadToken needs it to place them: 'Vals'
// without an earlier count is taken as a three-thumb record.
void TKFSlider::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
    KRWriteLongToken(stream, KFCode("NbTh"), fThumbCount);
    // The minimum, up to three thumbs and the maximum.
    float values[kValueCount];
    for (uint32_t k = 0; k < kValueCount; ++k) {
        // Entries past the last thumb repeat the maximum. One thumb gives entries 0, 1, 2, 2, 2,
        // that is minimum, thumb, maximum three times; three thumbs give 0 to 4.
        const int32_t entry =
            static_cast<int32_t>(k) < fThumbCount + 1 ? static_cast<int32_t>(k) : fThumbCount + 1;
        values[k] = ValueAt(entry);
    }
    // With more than three thumbs the loop has put the fourth thumb's value here. The reader
    // expects the maximum in the last place, so it is written over.
    values[kValueCount - 1] = GetMaximum();
    KRWriteFiveFloatToken(stream, KFCode("Vals"), values);
    KRWriteFloatToken(stream, KFCode("SnpV"), fSnap);
    KRWriteShortToken(stream, KFCode("ThI1"), fThumbImageIDs[0]);
    KRWriteShortToken(stream, KFCode("ThI2"), fThumbImageIDs[1]);
    KRWriteShortToken(stream, KFCode("ThI3"), fThumbImageIDs[2]);
    KRWriteLongToken(stream, KFCode("DiTy"), fDisplayType);
    KRWriteBoolToken(stream, KFCode("DiOn"), fDisplayOnly != 0);
    KRWriteBoolToken(stream, KFCode("AdRe"), fAddRemove != 0);
    KRWriteBoolToken(stream, KFCode("DBaT"), fBoundsAreThumbs != 0);
    KRWriteBoolToken(stream, KFCode("AlOv"), fAllowOverlap != 0);
    KRWriteLongToken(stream, KFCode("NbDc"), fDecimals);
    KRWriteLongToken(stream, KFCode("DiPa"), fTextLayout);
    KRWriteStringToken(stream, KFCode("SlTi"), fTitle, true);
    // A factor of 1 is left out of the record, so a reader that finds no 'ValF' keeps the factor
    // it already has.
    if (fFactor != 1.0f)
        KRWriteFloatToken(stream, KFCode("ValF"), fFactor);
    // Read, it is kept: a rewrite must not drop it.
    if (fTPIdRead)
        KRWriteLongToken(stream, KFCode("TPId"), fTPId);
}

// Reads one token into the slider. Keys may depend on those before them: the thumb count decides
// how 'Vals' is spread, and each older key first sets the single-thumb count. Keys not known here
// go to the node part.
void TKFSlider::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("NbTh"): {
        const int32_t count = KRReadTokenLong(stream);
        // Checked before SetThumbCount, so a damaged count raises the error before any array is
        // sized by it.
        if (count > kMostThumbsRead)
            KR_THROW(KRErrBadFormat);
        SetThumbCount(count);
        // Tells a later 'Vals' that the count is known.
        fThumbCountRead = 1;
        return;
    }
    case KFCode("Vals"): {
        float values[kValueCount];
        KRReadTokenFloatArray(stream, kValueCount, values);
        // No count came first, so the five values are exactly the minimum, three thumbs and the
        // maximum.
        if (!fThumbCountRead) {
            SetThumbCount(3);
            for (uint32_t k = 0; k < kValueCount; ++k)
                SetValueAt(static_cast<int32_t>(k), values[k]);
            return;
        }
        // The record holds three thumbs at most. With five thumbs m is 3: thumbs 1 to 3 get their
        // stored values, and entries 4 to 6, which are thumbs 4 and 5 and the maximum, all get the
        // stored maximum.
        const int32_t m = fThumbCount < 3 ? fThumbCount : 3;
        for (int32_t k = 0; k <= m + 1; ++k)
            SetValueAt(k, values[k]);
        for (int32_t k = m + 1; k <= fThumbCount + 1; ++k)
            SetValueAt(k, values[kValueCount - 1]);
        return;
    }
    case KFCode("SnpV"):
        fSnap = KRReadTokenFloat(stream);
        // Written as a negated range test so that NaN, which fails every comparison, also ends as
        // 0.
        if (!(fSnap >= 0.0f && fSnap <= kLongestSnap))
            fSnap = 0.0f;
        return;
    case KFCode("ThI1"):
    case KFCode("ThI2"):
    case KFCode("ThI3"):
        // The three keys differ only in their last character, so the difference is the index 0, 1
        // or 2.
        fThumbImageIDs[key - KFCode("ThI1")] = KRReadTokenShort(stream);
        return;
    case KFCode("DiTy"):
        fDisplayType = KRReadTokenLong(stream);
        return;
    case KFCode("NbDc"):
        SetDecimals(KRReadTokenLong(stream));
        return;
    case KFCode("DiPa"):
        SetTextLayout(KRReadTokenLong(stream));
        return;
    case KFCode("DiOn"):
        fDisplayOnly = KRReadTokenBool(stream);
        return;
    case KFCode("AdRe"):
        fAddRemove = KRReadTokenBool(stream);
        return;
    case KFCode("AlOv"):
        fAllowOverlap = KRReadTokenBool(stream);
        return;
    case KFCode("DBaT"):
        fBoundsAreThumbs = KRReadTokenBool(stream);
        return;
    case KFCode("SlTi"):
        KRReadTokenStringInto(stream, fTitle);
        return;
    case KFCode("ValF"):
        fFactor = KRReadTokenFloat(stream);
        return;
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    case KFCode("TPId"):
        fTPId = KRReadTokenLong(stream);
        // Remembers that the key was present, since WriteTokens writes 'TPId' back only then.
        fTPIdRead = 1;
        return;
    // The older single-thumb form: the count field alone says one thumb.
    case KFCode("Imag"):
        // The value is read to move past it and is not kept; the key matters only for the thumb
        // count.
        KRReadTokenShort(stream);
        SetLegacyCount();
        return;
    case KFCode("MinV"):
        SetLegacyCount();
        SetValueAt(0, KRReadTokenFloat(stream));
        return;
    case KFCode("CurV"):
        // The count is set before the value, so the value goes into an entry of the single-thumb
        // form.
        SetLegacyCount();
        SetValueAt(fCurrent, KRReadTokenFloat(stream));
        return;
    case KFCode("MAxV"): {
        SetLegacyCount();
        const float maximum = KRReadTokenFloat(stream);
        // With one thumb the maximum is entry 2. The arrays may still have the five entries of
        // three thumbs, so entries 3 and 4 are filled too and no old value stays behind the
        // maximum.
        for (int32_t k = 2; k <= 4; ++k)
            SetValueAt(k, maximum);
        return;
    }
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}
