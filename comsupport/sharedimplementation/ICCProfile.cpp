/*
 * Keeps the state of an ICC profile in memory: a header held as numbers, a directory of tag
 * entries, and the tag slots and records that the profile owns. AllocateTagDirectory must succeed
 * before SetTagEntry or GetTagEntry can be used, since both hold their index against its count.
 * ClearTags empties the slots and records but leaves the header and the directory alone; the
 * destructor runs it and then frees the directory.
 */
#include "sharedimplementation/ICCProfile.h"

#include <cstring>

#include "KRDateTime.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRString.h"

namespace {

// Signatures of the colour spaces of 2 to 15 colourants.
constexpr uint32_t KRICCSpaceTwoColour = 0x32434C52; // '2CLR'
constexpr uint32_t KRICCSpaceCMYK = 0x434D594B;      // 'CMYK'
constexpr uint32_t KRICCColourSuffix = 0x00434C52;   // 'xCLR' without its first byte

// The fixed fields of the version 2 text description and its script-code part.
constexpr int32_t kTextTagFixedBytes = 23;
constexpr int32_t kTextTagScriptBytes = 67;

int32_t ByteLength(const TKRString* text)
{
    return text ? static_cast<int32_t>(text->GetByteLength()) : 0;
}

} // namespace

uint32_t TKRICCHeader::IlluminantFixed16(int component) const
{
    switch (component) {
    case 0:
        return KRFixed16FromXYZComponent(illuminant.X);
    case 1:
        return KRFixed16FromXYZComponent(illuminant.Y);
    case 2:
        return KRFixed16FromXYZComponent(illuminant.Z);
    }
    KR_THROW(KRErrBadParameter);
}

// The entries are a KRAllocate block, so they go back through KRFree; count plays no part here.
TKRICCCurve::~TKRICCCurve() { KRFree(entries); }

TICCTextTag::~TICCTextTag()
{
    delete ascii;
    delete unicode;
}

// With neither text present the result is 23 + 67 = 90 bytes; 10 ASCII bytes and 20 Unicode bytes
// make it 120. Byte lengths are added, not character counts.
int32_t TICCTextTag::GetStoredSize() const
{
    return kTextTagFixedBytes + kTextTagScriptBytes + ByteLength(ascii) + ByteLength(unicode);
}

TKRICCUcrBg::~TKRICCUcrBg()
{
    KRFree(ucr);
    KRFree(bg);
    delete description;
}

TKRICCProfile::~TKRICCProfile()
{
    ClearTags();
    KRFree(fTags);
}

namespace {

// Nulling the slot after the delete lets ClearTags run again, as it does in the destructor,
// without deleting an object twice.
template <class T> void DeleteSlot(T*& slot)
{
    delete slot;
    slot = nullptr;
}

} // namespace

void TKRICCProfile::ClearTags()
{
    DeleteSlot(redColorant);
    DeleteSlot(greenColorant);
    DeleteSlot(blueColorant);
    DeleteSlot(whitePoint);
    DeleteSlot(redCurve);
    DeleteSlot(greenCurve);
    DeleteSlot(blueCurve);
    DeleteSlot(grayCurve);
    DeleteSlot(blackPoint);
    DeleteSlot(luminance);
    DeleteSlot(calibrationDate);
    DeleteSlot(copyright);
    DeleteSlot(target);
    DeleteSlot(description);
    DeleteSlot(manufacturerDescription);
    DeleteSlot(modelDescription);
    DeleteSlot(screeningDescription);
    DeleteSlot(viewingDescription);
    DeleteSlot(measurement);
    DeleteSlot(viewing);
    DeleteSlot(ucrBg);
    DeleteSlot(technology);
    // A counted pointer, so assigning null releases the component instead of deleting it.
    namedColors = nullptr;
    namedColorsTag = 0;
    // The sequence's descriptions are the profile's; the arrays go with the record.
    for (int32_t i = 0; i < sequence.count; ++i) {
        // Either array may be null, and the descriptions must go before KRFreeProfileSequence
        // releases the arrays that point to them.
        if (sequence.manufacturerDescriptions)
            DeleteSlot(sequence.manufacturerDescriptions[i]);
        if (sequence.modelDescriptions)
            DeleteSlot(sequence.modelDescriptions[i]);
    }
    KRFreeProfileSequence(sequence);
    hasSequence = false;
    KRFreeScreening(screening);
    hasScreening = false;
    KRReleaseCRDInfo(crdInfo);
    hasCRDInfo = false;
}

void TKRICCProfile::InitHeader(uint32_t deviceClass, uint32_t colorSpace, uint32_t connectionSpace)
{
    header.cmmType = 0;
    header.version = KRICCVersion21;
    header.deviceClass = deviceClass;
    header.colorSpace = colorSpace;
    header.connectionSpace = connectionSpace;
    // One reading of the clock, so the fields belong to one moment.
    TKRDateTime now;
    now.SetToNow();
    TKRDateFields fields;
    now.GetFields(fields);
    const int16_t parts[6] = {fields.year, fields.month,  fields.day,
                              fields.hour, fields.minute, fields.second};
    for (int i = 0; i < 6; ++i)
        header.date[i] = static_cast<uint16_t>(parts[i]);
    header.signature = KRICCProfileSignature;
    header.platform = KRICCPlatformMicrosoft;
    header.flags = 0;
    header.manufacturer = KRICCNone;
    header.model = KRICCNone;
    header.attributes[0] = 0;
    header.attributes[1] = 0;
    header.intent = 0;
    header.illuminant = gWhitePointD50;
    header.creator = KRICCCreator;
    std::memset(header.reserved, 0, sizeof header.reserved);
}

KRErr TKRICCProfile::AllocateTagDirectory(int32_t count)
{
    KRFree(fTags);
    fTags = nullptr;
    // The old directory is gone and the count is zero before any check, so a failing call leaves
    // an empty directory for which CheckIndex refuses every index.
    fTagCount = 0;
    // The product is formed in 64 bits so that a large count cannot wrap to a small allocation.
    if (count < 0 || static_cast<uint64_t>(count) * sizeof(TKRICCTagEntry) > UINT32_MAX)
        return KRErrOutOfMemory;
    if (count == 0)
        return KRNoErr;
    try {
        fTags = static_cast<TKRICCTagEntry*>(KRAllocate(count * sizeof(TKRICCTagEntry)));
    } catch (const TKRException& e) {
        if (e.GetCode() != KRErrOutOfMemory)
            throw;
        return KRErrOutOfMemory;
    }
    for (int32_t i = 0; i < count; ++i)
        fTags[i] = TKRICCTagEntry();
    fTagCount = count;
    return KRNoErr;
}

void TKRICCProfile::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= fTagCount)
        KR_THROW(KRErrBadParameter);
}

void TKRICCProfile::SetTagEntry(int32_t index, uint32_t signature, uint32_t offset, uint32_t& size)
{
    CheckIndex(index);
    TKRICCTagEntry& entry = fTags[index];
    entry.signature = signature;
    entry.offset = offset;
    entry.size = size;
    // The entry keeps the unpadded size while the caller gets the padded one to step its offset
    // by: 13 becomes 16, and 16 stays 16.
    size = (size + 3) & ~3u;
}

const TKRICCTagEntry& TKRICCProfile::GetTagEntry(int32_t index) const
{
    CheckIndex(index);
    return fTags[index];
}

bool TKRICCProfile::HasMatrixAndCurves() const
{
    if (!blueColorant || !greenColorant || !redColorant || !whitePoint)
        return false;
    // One grey curve is enough even when colour curves are missing; two colour curves without it
    // are not.
    return grayCurve || (redCurve && greenCurve && blueCurve);
}

int32_t TKRICCProfile::ICCChannelCount(uint32_t colorSpace)
{
    if (colorSpace == KRICCSpaceGray)
        return 1;
    if (colorSpace == KRICCSpaceTwoColour)
        return 2;
    if (colorSpace == KRICCSpaceCMYK)
        return 4;
    // '4CLR' to '9CLR' and 'ACLR' to 'FCLR': the first byte is the count in hexadecimal.
    if ((colorSpace & 0x00FFFFFF) == KRICCColourSuffix) {
        // 'BCLR' has 'B' in the top byte and gives 10 + 1 = 11. '3CLR' matches neither range and
        // reaches the final return, which gives 3 as well.
        const char digit = static_cast<char>(colorSpace >> 24);
        if (digit >= '4' && digit <= '9')
            return digit - '0';
        if (digit >= 'A' && digit <= 'F')
            return 10 + (digit - 'A');
    }
    return 3;
}
